#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace djplay
{

class UiManager;

// Gathers one zoomed-waveform frame of each deck from the UI players and
// hands both to the screens: notifyZoom. With both decks ready it sends one
// two-deck onZoom (count 16, then for deck 0 and deck 1 the shift and the
// eight frame arrays of WaveZoom::getFrameArrays); with one ready, that
// deck's one-deck onZoom; nothing without a callback object.
//
// The screens' zoomed-waveform view calls notifyZoom once a drawn frame, on
// the message thread. The updater's own 60 Hz thread exists but nothing
// starts it (as the view drives delivery); were it started and enabled it
// would call notifyZoom from that thread, which the holders' locks allow.
//
// Threads: notifyZoom on the message thread (or the updater's thread);
// construction, start and destruction on the message thread. Destruction
// stops the thread with a bounded wait.
class UiZoomWaveUpdater : private juce::Thread
{
public:
    static constexpr int kEntryCount = 16;
    static constexpr int kStopWaitMs = 2000;

    explicit UiZoomWaveUpdater (UiManager& owner);
    ~UiZoomWaveUpdater() override;

    void notifyZoom();

    void setEnabled (bool on) noexcept { enabled.store (on, std::memory_order_relaxed); }
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }
    void startUpdating() { startThread(); }

private:
    void run() override;

    UiManager& owner;
    // Relaxed: a lone switch read once a period.
    std::atomic<bool> enabled { false };
};

} // namespace djplay
