#pragma once

/// What a cached property asks of the recording that owns it.
class propHost {
public:
    /// Loads the header if it has not been loaded yet.
    virtual void loadNow() = 0;
    /// Records a change: loads first if needed, then marks the recording dirty.
    virtual void touch() = 0;
    /// Decodes the loaded header's slot `slot`, whose text a property asked
    /// for first (see cachedProp::setPending).
    virtual void decodePending(int slot) = 0;

protected:
    ~propHost() = default;
};
