#pragma once

#include "Source/analysis/Files/sBeatInfo.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

namespace djplay
{

class DJSystemFunctionCallBack;

// The deck's zoomed-waveform holder as the UI player feeds it: the track's
// location, its beat entries and the callback the frames go to. The frame
// computation itself belongs to the waveform side.
//
// Threads: the setters on the message thread, under the holder's lock,
// which the frame side takes too.
class WaveZoom
{
public:
    explicit WaveZoom (int deckIndex) : deck (deckIndex) {}

    void setTrack (const juce::String& path);
    void setBeatGrid (int count, const db::sBeatInfo* entries);
    void setCallBack (DJSystemFunctionCallBack* callback);

    juce::String getTrack() const;
    int getNumBeats() const;
    std::recursive_mutex& getLock() noexcept { return lock; }

private:
    const int deck;
    mutable std::recursive_mutex lock;
    juce::String track;
    std::vector<db::sBeatInfo> beats;
    DJSystemFunctionCallBack* callback = nullptr;
};

} // namespace djplay
