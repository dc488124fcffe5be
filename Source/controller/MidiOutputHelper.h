#pragma once

#include "Source/Platform/Midi/MidiBackend.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

namespace djplay
{

// The paced sender of a controller's output ("MidiOutputHelper"): one queued
// message per cycle of `interval` ms, a keep-alive every keepAlivePeriod ms
// (for some models in place of that cycle's message), the queue holding only
// the newest pending message per control, highest priority first. A message
// of priority kFinalPriority is the last one sent.
//
// Threads: enqueue and the setters from any thread but the audio thread;
// start and destruction on the owner's thread (the message thread). The
// destructor ends the thread before anything goes; the thread itself never
// waits for another.
class MidiOutputHelper : private juce::Thread
{
public:
    static constexpr int kFinalPriority = 1000;

    struct Entry
    {
        std::vector<std::uint8_t> message;
        juce::String name;
        int priority = 0;
    };

    // keepAlive empty: no keep-alive.
    MidiOutputHelper (platform::MidiOutputPort& output, std::vector<std::uint8_t> keepAlive,
                      bool skipQueueAfterKeepAlive, int keepAlivePeriodMs);
    ~MidiOutputHelper() override;

    // 1..16 ms; out of range gives 1.
    void setInterval (int milliseconds) noexcept;
    int getInterval() const noexcept { return interval.load (std::memory_order_relaxed); }
    void start();

    void setKeepAliveEnabled (bool enabled) noexcept { keepAliveEnabled.store (enabled, std::memory_order_relaxed); }
    bool isKeepAliveEnabled() const noexcept { return keepAliveEnabled.load (std::memory_order_relaxed); }

    // Drops every pending message it replaces, adds this one, keeps the queue
    // in priority order (equal priorities in arrival order).
    void enqueue (const std::uint8_t* data, int size, const juce::String& name, int priority);
    // The messages not yet sent, the one on its way to the port first: empty
    // only once every enqueued message has gone out.
    std::vector<Entry> pending() const;

    // Whether `incoming` replaces the pending `queued`: short messages by
    // status and first data byte; a system-exclusive one when every byte of
    // the queued one between its F0 and its last byte stands at the same
    // place in the new one.
    static bool replaces (const std::vector<std::uint8_t>& queued, const std::uint8_t* incoming, int size) noexcept;

private:
    void run() override;

    platform::MidiOutputPort& output;
    const std::vector<std::uint8_t> keepAliveMessage;
    const bool skipQueueAfterKeepAlive;
    const std::uint32_t keepAlivePeriod;
    // Relaxed: lone values read once per cycle.
    std::atomic<int> sending { 1 };
    std::atomic<int> interval { 1 };
    std::atomic<bool> keepAliveEnabled { true };
    std::uint32_t lastKeepAlive = 0; // sender thread only
    juce::WaitableEvent wakeEvent;

    mutable std::recursive_mutex queueLock;
    std::list<Entry> queue;
    // The entry taken off the queue and being sent: the sender thread writes
    // it only under queueLock, and reads it without, while sending.
    std::optional<Entry> inFlight;
};

} // namespace djplay
