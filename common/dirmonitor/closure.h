#pragma once

namespace dirmonitor {

class closureBase {
public:
    virtual ~closureBase() = default;
};

/// A callable object behind a virtual interface, so callers can swap the
/// implementation (for example, which monitor to create for a folder).
template <class Result, class Argument> class closure : public closureBase {
public:
    virtual Result operator()(Argument argument) = 0;
};

} // namespace dirmonitor
