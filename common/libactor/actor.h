#pragma once

// The actor framework: threads that serve queued method calls.
#include "bundle_base.h"
#include "interruption.h"
#include "launchWorker.h"
#include "makeDefaultBundle.h"
#include "master.h"
#include "methodPoster.h"
#include "synchro_boost.h"
