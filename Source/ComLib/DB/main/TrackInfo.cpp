#include "TrackInfo.h"

#include <mutex>

namespace db
{
namespace
{
std::mutex sourceLock;
std::function<std::unique_ptr<TrackInfo> (const AudioID&)>& source()
{
    static std::function<std::unique_ptr<TrackInfo> (const AudioID&)> function;
    return function;
}
} // namespace

std::unique_ptr<TrackInfo> getTrackInfo (const AudioID& track)
{
    std::function<std::unique_ptr<TrackInfo> (const AudioID&)> answer;
    {
        const std::lock_guard<std::mutex> lock (sourceLock);
        answer = source();
    }
    return answer ? answer (track) : nullptr;
}

void setTrackInfoSource (std::function<std::unique_ptr<TrackInfo> (const AudioID&)> function)
{
    const std::lock_guard<std::mutex> lock (sourceLock);
    source() = std::move (function);
}

} // namespace db
