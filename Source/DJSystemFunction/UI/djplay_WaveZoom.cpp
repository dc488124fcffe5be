#include "djplay_WaveZoom.h"

namespace djplay
{

void WaveZoom::setTrack (const juce::String& path)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    track = path;
}

void WaveZoom::setBeatGrid (int count, const db::sBeatInfo* entries)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (entries == nullptr || count < 1)
        beats.clear();
    else
        beats.assign (entries, entries + count);
}

void WaveZoom::setCallBack (DJSystemFunctionCallBack* newCallback)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    callback = newCallback;
}

juce::String WaveZoom::getTrack() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return track;
}

int WaveZoom::getNumBeats() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return (int) beats.size();
}

} // namespace djplay
