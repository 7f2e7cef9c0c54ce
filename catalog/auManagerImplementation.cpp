#include "auManagerImplementation.h"

#include "CRecording.h"

auManager::~auManager() = default;

void auManagerImplementation::open(
    const std::string &path, bool refresh, const std::shared_ptr<std::promise<recording>> &promise)
{
    recording handle = m_cache.lock()->lookup(path);
    if (refresh)
        handle.lock()->reload();
    promise->set_value(std::move(handle));
}

std::size_t auManagerImplementation::cacheSize() const
{
    return m_cache.lock()->size();
}

RecordingInfoPtr makeRecordingInfo(auManager &manager, const std::string &path, LineNameAdjustmentMode mode)
{
    auto promise = std::make_shared<std::promise<recording>>();
    auto future = promise->get_future();
    manager.open(path, true, promise);
    const recording handle = future.get();
    const auto locked = handle.lock();
    return std::make_shared<const RecordingInfo>(path, *locked, mode);
}
