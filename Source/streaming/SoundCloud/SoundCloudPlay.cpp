#include "SoundCloudPlay.h"

namespace soundcloud
{

namespace
{
class BeaconJob : public juce::ThreadPoolJob
{
public:
    BeaconJob (const char* name, std::function<void()> sendIn) : juce::ThreadPoolJob (name), send (std::move (sendIn)) {}

    JobStatus runJob() override
    {
        send();
        return jobHasFinished;
    }

private:
    std::function<void()> send;
};
} // namespace

SoundCloudPlay::SoundCloudPlay (SoundCloudHttp* transportIn, SoundCloudAuth::Clock clockIn)
    : transport (transportIn), clock (std::move (clockIn))
{
}

SoundCloudPlay::~SoundCloudPlay()
{
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        for (const auto& [key, id] : timerIds)
            stopTimer (id);
    }
    pool.removeAllJobs (true, 10000);
}

void SoundCloudPlay::setMediaInfo (const juce::String& trackKey, const MediaInfo& info)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    mediaMap[trackKey] = info;
}

MediaInfo SoundCloudPlay::getMediaInfo (const juce::String& trackKey) const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    const auto found = mediaMap.find (trackKey);
    return found == mediaMap.end() ? MediaInfo() : found->second;
}

void SoundCloudPlay::removeMediaInfo (const juce::String& trackKey)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    mediaMap.erase (trackKey);
}

int SoundCloudPlay::timerIdOf (const juce::String& trackKey) const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    const auto found = timerIds.find (trackKey);
    return found == timerIds.end() ? 0 : found->second;
}

void SoundCloudPlay::playbackEvent (const juce::String& trackKey, int kind)
{
    const auto info = getMediaInfo (trackKey);
    if (info.trackKey.isEmpty())
        return;
    if (kind == paused)
        queueBeacon ("beaconPause", info.pauseBeaconUrl);
    else if (kind == playStarted)
    {
        queueBeacon ("beaconPlay", info.playBeaconUrl);
        const std::lock_guard<std::recursive_mutex> guard (lock);
        auto [entry, added] = timerIds.emplace (info.trackKey, nextTimerId);
        if (added)
            ++nextTimerId;
        if (! isTimerRunning (entry->second))
            startTimer (entry->second, kCheckpointIntervalMs);
    }
}

void SoundCloudPlay::timerCallback (int timerId)
{
    stopTimer (timerId);
    juce::String trackKey;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        for (auto entry = timerIds.begin(); entry != timerIds.end(); ++entry)
            if (entry->second == timerId)
            {
                trackKey = entry->first;
                if (mediaMap.count (trackKey) == 0)
                    timerIds.erase (entry); // forgotten: the timer ends here
                break;
            }
    }
    const auto info = getMediaInfo (trackKey);
    if (trackKey.isEmpty() || info.trackKey.isEmpty())
        return;
    queueBeacon ("beaconCheckpoint", info.checkpointBeaconUrl);
    startTimer (timerId, kCheckpointIntervalMs);
}

void SoundCloudPlay::queueBeacon (const char* name, const juce::String& link)
{
    pool.addJob (new BeaconJob (name,
                                [this, link]
                                {
                                    if (transport == nullptr || link.isEmpty())
                                        return;
                                    const auto url = juce::URL (link).withParameter ("ts", juce::String (clock()));
                                    transport->get (url, nullptr, nullptr);
                                }),
                 true);
}

void SoundCloudPlay::waitForBeacons() const
{
    while (pool.getNumJobs() > 0)
        juce::Thread::sleep (1);
}

} // namespace soundcloud
