#pragma once

#include "auManager.h"
#include "sharedCache.h"

/// The recording manager of one scanner. All `open` calls, including the
/// parsing of new files, are serialised by the cache's lock.
class auManagerImplementation final : public auManager {
public:
    void open(const std::string &path, bool refresh,
        const std::shared_ptr<std::promise<recording>> &promise) override;
    recording openNow(const std::string &path, bool refresh) override;

    /// Entries in the shared cache, live or expired.
    std::size_t cacheSize() const;

private:
    state_ptr<sharedCache> m_cache = state_ptr<sharedCache>::make();
};
