/*
 * Turns position reports into play and session events, sent as JSON through the sink. Callers
 * leave open and close commands in a queue and positions in the slot ring; run takes both out on
 * its own thread and passes them to handlePosition and finishReader, so the play events, open
 * readers and session need no lock. The first position of an open reader starts a session, and
 * endSession closes it after a long pause or when run ends. Sessions left over from an earlier run
 * are reported by the constructor.
 */
#include "PlaybackAnalytics.h"

#include "FileHelpers.h"

#include <fmt/format.h>
#include <pthread.h>

#include <algorithm>
#include <stdexcept>

namespace beatport
{

namespace
{
// Code 2 is also the start value of endTrigger, where it means that no reason to stop has been
// set.
const char* triggerText (int trigger)
{
    switch (trigger)
    {
        case 0: return "shutdown";
        case 1: return "logout";
        case 2: return "10min_timeout";
        default: return "";
    }
}

// A JSON string's inner text: quotes, backslashes and control bytes escaped.
std::string escaped (const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
            out += { '\\', (char) c };
        else if (c < 0x20)
            out += fmt::format ("\\u{:04x}", c);
        else
            out += (char) c;
    }
    return out;
}
} // namespace

PlaybackAnalytics::PlaybackAnalytics (Services& s, EventSink eventSink, std::string eventFolder, Identity who, DataSource dataSource, Clock now)
    : services (s), sink (std::move (eventSink)), folder (std::move (eventFolder)), identity (std::move (who)), source (std::move (dataSource)),
      clock (now ? std::move (now) : Clock ([] { return os::now(); })), slots (std::make_unique<std::array<Slot, kSlots>>())
{
    const auto period = services.config.getUint64 (Config::analytics_period, 100);
    if (period > 4294967295ull)
        throw std::runtime_error ("Sleep milliseconds config setting is too large for PlaybackAnalytics");
    periodMs = (unsigned) period;
    session.id = os::uuid();
    reportUnclosedSessions();
}

PlaybackAnalytics::~PlaybackAnalytics()
{
    // Only the start value 2 is replaced, so a log-out recorded earlier keeps its trigger.
    int expected = 2;
    endTrigger.compare_exchange_strong (expected, 0, std::memory_order_relaxed);
    stopFlag.store (true, std::memory_order_release);
    if (thread.joinable())
        thread.join();
}

void PlaybackAnalytics::start()
{
    // Needs a thread that is not joinable: assigning over a running std::thread ends the process
    // through std::terminate.
    thread = std::thread ([this] { run(); });
}

void PlaybackAnalytics::stop_for_logout()
{
    // Set before the release store of the flag: once run sees the flag through its acquire load,
    // it also sees this trigger.
    endTrigger.store (1, std::memory_order_relaxed);
    stopFlag.store (true, std::memory_order_release);
    if (thread.joinable())
        thread.join();
}

void PlaybackAnalytics::reader_opened (void* reader, bool offline)
{
    const std::lock_guard<std::mutex> guard (commandLock);
    commands.push_back ({ 0, reader, offline });
}

void PlaybackAnalytics::reader_closed (void* reader)
{
    const std::lock_guard<std::mutex> guard (commandLock);
    commands.push_back ({ 1, reader, false });
}

// Takes the next slot number and gives up when that slot still holds an unread report, so a full
// ring loses reports instead of making the caller wait. Negative positions are refused because -1
// marks a free slot.
void PlaybackAnalytics::report_position (void* reader, int positionMs)
{
    // Relaxed: the counter only spreads reports over the slots.
    const auto index = writeCounter.fetch_add (1, std::memory_order_relaxed) % kSlots;
    auto& slot = (*slots)[index];
    if (slot.position.load (std::memory_order_acquire) != -1 || positionMs < 0)
        return;
    slot.reader.store (reader, std::memory_order_relaxed);
    // Release: the reader handle is visible before the slot reads as taken.
    slot.position.store (positionMs, std::memory_order_release);
}

std::string PlaybackAnalytics::markerPath() const { return fmt::format ("{}/{}.session.txt", folder, session.id); }

void PlaybackAnalytics::reportUnclosedSessions()
{
    for (const auto& name : os::list_folder (folder))
    {
        if (! os::ends_with (name, ".session.txt"))
            continue;
        const auto base = name.substr (0, name.rfind ('.'));
        const auto dot = base.find ('.');
        if (dot == std::string::npos)
        {
            services.logger->error ("Failed to parse {} to report an unclosed play session", base);
            continue;
        }
        const auto id = base.substr (0, dot);
        services.logger->warn ("Found unclosed playback session {}.", id);
        // The marker is empty, so just the id is known: start and duration go out as 0 with no
        // items. The file is removed after the sink call, so a crash in between repeats the report
        // rather than losing it.
        sink ("/events/session/", sessionJson (id, 0, 0, "shutdown", {}));
        os::remove_file (os::join (folder, name));
    }
}

// Each turn reads at most one slot and one command. It sleeps only when the next slot is empty, so
// a backlog of positions is worked off without pauses.
void PlaybackAnalytics::run()
{
    sched_param parameter {};
    parameter.sched_priority = sched_get_priority_min (SCHED_OTHER);
    pthread_setschedparam (pthread_self(), SCHED_OTHER, &parameter);
    pthread_setname_np (pthread_self(), "bp-sdk analytics");
    std::size_t index = 0;
    while (! stopFlag.load (std::memory_order_acquire))
    {
        auto& slot = (*slots)[index];
        const int position = slot.position.load (std::memory_order_acquire);
        if (position == -1)
        {
            // With the last advance at second 1000 the session can end from 1601 on, not at 1600.
            // A session without a counted advance has lastAdvanceTime 0 and does not time out.
            if (lastAdvanceTime != 0 && clock() - lastAdvanceTime > kSessionTimeoutSeconds && session.start != 0)
                endSession (2);
            os::sleep_ms ((long) periodMs);
        }
        else
        {
            // Copied before -1 frees the slot, since another thread may then fill it with a
            // different reader.
            void* reader = slot.reader.load (std::memory_order_relaxed);
            slot.position.store (-1, std::memory_order_release);
            index = (index + 1) % kSlots;
            handlePosition (reader, position);
        }
        playing.store (lastAdvanceTime != 0 && clock() - lastAdvanceTime < 2 ? 1 : 0, std::memory_order_relaxed);
        Command command {};
        bool have = false;
        {
            const std::lock_guard<std::mutex> guard (commandLock);
            if (! commands.empty())
            {
                command = commands.front();
                commands.pop_front();
                have = true;
            }
        }
        if (have)
        {
            if (command.kind == 0)
                openReaders.emplace_back (command.reader, command.offline);
            else if (command.kind == 1)
                finishReader (command.reader);
        }
    }
    // Commands queued before the stop are still carried out, so readers closed by then can send
    // their play events; positions left in the ring are not read.
    for (;;)
    {
        Command command {};
        {
            const std::lock_guard<std::mutex> guard (commandLock);
            if (commands.empty())
                break;
            command = commands.front();
            commands.pop_front();
        }
        if (command.kind == 0)
            openReaders.emplace_back (command.reader, command.offline);
        else if (command.kind == 1)
            finishReader (command.reader);
    }
    const int trigger = endTrigger.load (std::memory_order_relaxed);
    if (trigger != 2 && session.start != 0)
        endSession (trigger);
}

void PlaybackAnalytics::handlePosition (void* reader, int position)
{
    auto event = std::find_if (events.begin(), events.end(), [reader] (const PlayEvent& e) { return e.reader == reader; });
    const auto open = std::find_if (openReaders.begin(), openReaders.end(), [reader] (const auto& r) { return r.first == reader; });
    if (open != openReaders.end())
    {
        if (session.start == 0)
            startSession();
        if (event == events.end())
        {
            const auto data = source (reader);
            if (! data.success)
                services.logger->error ("Failed to get asset data needed for play event");
            else
            {
                PlayEvent created;
                created.trackId = data.id;
                created.reader = reader;
                created.offline = open->second;
                created.timestamp = clock();
                created.quality = data.quality;
                created.sessionId = session.id;
                // One more than the full tenths, so that the end position has a bucket too: 180000
                // ms gives 1801 buckets, and position 180000 falls in bucket 1800.
                created.buckets = data.length_ms / 100 + 1;
                session.items.push_back (data.id);
                created.playCount = (long long) session.items.size();
                created.heatmap.assign (created.buckets, 0);
                events.push_back (std::move (created));
                event = events.end() - 1;
            }
        }
    }
    if (event == events.end())
        return;
    const auto bucket = (std::size_t) position / 100;
    if (bucket < event->buckets && bucket != event->lastBucket)
    {
        // A step of one or two buckets counts as playing and is credited to the bucket just left;
        // a larger one is a seek and moves lastBucket alone. Positions 0, 100, 200 and 5000 add 1
        // to buckets 0 and 1, give two ticks and leave lastBucket at 50.
        const auto gap = bucket > event->lastBucket ? bucket - event->lastBucket : event->lastBucket - bucket;
        if (gap <= 2)
        {
            event->heatmap[event->lastBucket] += 1;
            event->ticks += 1;
            lastAdvanceTime = clock();
        }
        event->lastBucket = bucket;
    }
}

void PlaybackAnalytics::startSession()
{
    services.logger->info ("Starting playback session.");
    session.start = clock();
    os::write_file (markerPath(), {});
}

// The two lookups are independent: a reader that was not opened is logged, yet its event, if there
// is one, is still sent. A reader closed without having been played has no event and sends
// nothing.
void PlaybackAnalytics::finishReader (void* reader)
{
    const auto open = std::find_if (openReaders.begin(), openReaders.end(), [reader] (const auto& r) { return r.first == reader; });
    if (open == openReaders.end())
        services.logger->error ("Done playing a reader that was never opened with PlaybackAnalytics");
    else
        openReaders.erase (open);
    const auto event = std::find_if (events.begin(), events.end(), [reader] (const PlayEvent& e) { return e.reader == reader; });
    if (event == events.end())
    {
        services.logger->warn ("Done playing a reader that has no associated PlayEvent");
        return;
    }
    sink ("/events/play/", playJson (*event));
    events.erase (event);
}

void PlaybackAnalytics::endSession (int trigger)
{
    // A copy, because finishReader erases from openReaders while this loop runs.
    const auto readers = openReaders;
    for (const auto& [reader, offline] : readers)
        finishReader (reader);
    playing.store (0, std::memory_order_relaxed);
    services.logger->info ("Ending playback session due to {}.", triggerText (trigger));
    // Must come before the session is reset, as markerPath is built from session.id.
    os::remove_file (markerPath());
    session.end = clock();
    sink ("/events/session/", sessionJson (session.id, session.start, session.end - session.start, triggerText (trigger), session.items));
    session = Session();
    session.id = os::uuid();
    // After a timeout, the old value would make the next session time out at the first empty slot.
    lastAdvanceTime = 0;
}

std::string PlaybackAnalytics::playJson (const PlayEvent& event) const
{
    std::string heatmap;
    heatmap.reserve (event.heatmap.size() * 2);
    for (std::size_t i = 0; i < event.heatmap.size(); ++i)
    {
        if (i != 0)
            heatmap += ',';
        heatmap += std::to_string (event.heatmap[i]);
    }
    // Ticks stand for tenths of a second, so 95 ticks give 9 seconds. The heatmap is sent as a
    // string holding a list, not as a JSON array; doubled braces are how fmt prints one.
    return fmt::format ("{{\n\"item_id\":{},\n\"play_timestamp\":{},\n\"play_time_seconds\":{},\n\"session_id\":\"{}\",\n\"play_count\":{},\n"
                        "\"device_id\":\"{}\",\n\"client_id\":\"{}\",\n\"client_version\":\"{}\",\n\"sdk_version\":\"{}\",\n"
                        "\"stream_quality\":\"{}\",\n\"offline\":{},\n\"heatmap\":\"[{}]\"}}",
                        event.trackId, (int) event.timestamp, event.ticks / 10, escaped (event.sessionId), event.playCount,
                        escaped (identity.deviceId), escaped (identity.clientId), escaped (identity.clientVersion), escaped (identity.sdkVersion),
                        escaped (event.quality), event.offline ? 1 : 0, heatmap);
}

std::string PlaybackAnalytics::sessionJson (const std::string& id, long long start, long long duration, const char* trigger,
                                            const std::vector<long long>& items)
{
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        if (i != 0)
            list += ',';
        list += std::to_string (items[i]);
    }
    return fmt::format ("{{\n\"version\":1,\n\"session_id\":\"{}\",\n\"session_timestamp\":{},\n\"session_duration\":{},\n"
                        "\"session_end_trigger\":\"{}\",\n\"item_ids\":[{}]\n}}",
                        escaped (id), (int) start, (int) duration, trigger, list);
}

} // namespace beatport
