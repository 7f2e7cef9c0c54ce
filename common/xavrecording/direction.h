#pragma once

/// Call direction as the recordings and the catalog store it.
enum direction_t : int { outgoing = 0, incoming = 1 };
