#pragma once

/// One typed field of a recording: read with get(), changed with set().
/// Changes stay in memory until the recording is flushed.
template <class T> class prop {
public:
    virtual T get() const = 0;
    virtual void set(const T &value) = 0;
    virtual ~prop() = default;
};
