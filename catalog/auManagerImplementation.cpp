/*
 * Hands out shared recordings from the cache, holding the cache lock only for the lookup. The
 * recording's own lock is then taken for a reload. makeRecordingInfo builds its record under the
 * recording's lock, while readRecordingInfo parses a private CRecording that no other caller
 * shares.
 */
#include "auManagerImplementation.h"

#include "CRecording.h"

auManager::~auManager() = default;

void auManagerImplementation::open(
    const std::string &path, bool refresh, const std::shared_ptr<std::promise<recording>> &promise)
{
    promise->set_value(openNow(path, refresh));
}

recording auManagerImplementation::openNow(const std::string &path, bool refresh)
{
    // The temporary cache lock ends with this statement, so reloading does not block other
    // lookups.
    recording handle = m_cache.lock()->lookup(path);
    if (refresh)
        handle.lock()->reload();
    return handle;
}

std::size_t auManagerImplementation::cacheSize() const
{
    return m_cache.lock()->size();
}

RecordingInfoPtr makeRecordingInfo(auManager &manager, const std::string &path, LineNameAdjustmentMode mode)
{
    const recording handle = manager.openNow(path, true);
    const auto locked = handle.lock();
    return std::make_shared<const RecordingInfo>(path, *locked, mode);
}

RecordingInfoPtr readRecordingInfo(
    const std::string &openPath, const std::string &shownPath, LineNameAdjustmentMode mode)
{
    CRecording recording(openPath);
    return std::make_shared<const RecordingInfo>(shownPath, recording, mode);
}
