#pragma once

// Everything of the trace library: handlers, scopes, values, counters, black boxes.
#include "blackbox.h"
#include "event_handler.h"
#include "inheritedHandlers.h"
#include "instanceCounter.h"
#include "recursive_string_map.h"
#include "scope.h"
#include "value_handler.h"
