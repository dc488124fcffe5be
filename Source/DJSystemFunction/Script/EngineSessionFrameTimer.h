#pragma once

#include "EngineSession.h"
#include "EngineSessionWords.h"

namespace vqxfrm
{

// Pulls one zoomed-waveform frame of both decks 60 times a second on the
// message thread, as the deck screen's view does once a drawn frame.
class EngineSession::FrameTimer : private juce::Timer
{
public:
    static constexpr int kFramesPerSecond = 60;
    explicit FrameTimer (djplay::UiZoomWaveUpdater& updaterIn) : updater (updaterIn) { startTimerHz (kFramesPerSecond); }
    ~FrameTimer() override { stopTimer(); }

private:
    void timerCallback() override { updater.notifyZoom(); }
    djplay::UiZoomWaveUpdater& updater;
};

} // namespace vqxfrm
