#pragma once

#include "Services.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace beatport
{

// Track data of a reader for its play event.
struct PlayEventData
{
    bool success = false;
    long long id = 0;
    std::string quality;
    unsigned length_ms = 0;
};

// Reports how the client's tracks are played: one play event per played
// reader (a heatmap of 100 ms buckets) and one event per playback session
// (ended after 600 s without advance, at log-out or at shut-down). While a
// session lasts, an empty "<session id>.session.txt" marks it in the events
// folder, so a session cut short by a crash is reported at the next start.
//
// Threads: reader_opened/reader_closed from the client's calls (queue under
// a mutex); report_position from any thread, lock-free and without
// allocation (a ring of 32,768 slots); everything else on the
// "bp-sdk analytics" thread.
class PlaybackAnalytics
{
public:
    using EventSink = std::function<void (const std::string& path, const std::string& json)>;
    using DataSource = std::function<PlayEventData (void* reader)>;
    using Clock = std::function<long long()>; // seconds since 1970

    struct Identity
    {
        std::string deviceId, clientId, clientVersion, sdkVersion;
    };

    static constexpr std::size_t kSlots = 32768;
    static constexpr long long kSessionTimeoutSeconds = 600;

    PlaybackAnalytics (Services& services, EventSink sink, std::string folder, Identity identity, DataSource source,
                       Clock clock = {});
    ~PlaybackAnalytics();

    PlaybackAnalytics (const PlaybackAnalytics&) = delete;
    PlaybackAnalytics& operator= (const PlaybackAnalytics&) = delete;

    void start();
    bool running() const { return thread.joinable(); }
    void reader_opened (void* reader, bool offline);
    void reader_closed (void* reader);
    void report_position (void* reader, int positionMs);
    // Whether playback advanced within the last two seconds.
    bool is_playing() const { return playing.load (std::memory_order_relaxed) != 0; }
    void stop_for_logout();

private:
    struct Slot
    {
        std::atomic<void*> reader { nullptr };
        // -1 marks a free slot; release/acquire hands the reader over.
        std::atomic<int> position { -1 };
    };
    struct Command
    {
        int kind;
        void* reader;
        bool offline;
    };
    struct PlayEvent
    {
        long long trackId = 0;
        void* reader = nullptr;
        bool offline = false;
        long long timestamp = 0;
        std::string quality, sessionId;
        std::size_t buckets = 0;
        long long playCount = 0;
        std::vector<unsigned> heatmap;
        std::size_t lastBucket = 0;
        long long ticks = 0;
    };
    struct Session
    {
        long long start = 0, end = 0;
        std::string id;
        std::vector<long long> items;
    };

    void run();
    void handlePosition (void* reader, int position);
    void startSession();
    void endSession (int trigger);
    void finishReader (void* reader);
    void reportUnclosedSessions();
    std::string markerPath() const;
    std::string playJson (const PlayEvent& event) const;
    static std::string sessionJson (const std::string& id, long long start, long long duration, const char* trigger,
                                    const std::vector<long long>& items);

    Services& services;
    EventSink sink;
    const std::string folder;
    const Identity identity;
    DataSource source;
    Clock clock;
    unsigned periodMs = 100;
    // Written by the client's thread before the join; relaxed, the join orders it.
    std::atomic<int> endTrigger { 2 };
    std::mutex commandLock;
    std::deque<Command> commands;
    std::atomic<int> playing { 0 };
    std::unique_ptr<std::array<Slot, kSlots>> slots;
    // Any order of slots is fine; the counter only hands each report a slot.
    std::atomic<std::uint64_t> writeCounter { 0 };
    std::vector<PlayEvent> events;
    std::vector<std::pair<void*, bool>> openReaders;
    Session session;
    long long lastAdvanceTime = 0; // seconds; 0 before the first counted advance
    std::atomic<bool> stopFlag { false };
    std::thread thread;
};

} // namespace beatport
