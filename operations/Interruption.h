#pragma once

#include <stop_token>

/// A stop was requested (the user's Abort, a signal to tessmar-cli) and the
/// work ended at a point where it leaves nothing half-written. Deliberately
/// not a std::exception: handlers of ordinary errors let it pass.
struct OperationInterrupted { };

/// Throws OperationInterrupted once `stop` was requested.
inline void interruptionPoint(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw OperationInterrupted {};
}
