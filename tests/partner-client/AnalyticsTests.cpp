#include "PartnerFixture.h"

#include "Source/partner-client/EventStore.h"
#include "Source/partner-client/FileHelpers.h"
#include "Source/partner-client/Json.h"
#include "Source/partner-client/PlaybackAnalytics.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace
{
using partnertest::configFor;
using partnertest::waitFor;
using testkit::LoopbackServer;


struct Sink
{
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> events;

    beatport::PlaybackAnalytics::EventSink function()
    {
        return [this] (const std::string& path, const std::string& json) {
            const std::lock_guard<std::mutex> guard (lock);
            events.emplace_back (path, json);
        };
    }
    std::vector<std::pair<std::string, std::string>> all()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return events;
    }
};

class PartnerAnalytics : public ::testing::Test
{
protected:
    std::string events() const { return folder.get().getFullPathName().toStdString(); }
    std::size_t eventFiles() const
    {
        std::size_t count = 0;
        for (const auto& name : beatport::os::list_folder (events()))
            count += beatport::os::ends_with (name, ".ev.txt") ? 1 : 0;
        return count;
    }

    std::unique_ptr<beatport::PlaybackAnalytics> make (unsigned lengthMs = 1000)
    {
        return std::make_unique<beatport::PlaybackAnalytics> (
            services, sink.function(), events(), beatport::PlaybackAnalytics::Identity { "dev\"1", "client", "1.0", "v2.6.2" },
            [lengthMs] (void*) { return beatport::PlayEventData { true, 9, ".256k.aac", lengthMs }; }, [this] { return now.load(); });
    }

    LoopbackServer server;
    beatport::Services services { configFor (server) };
    testkit::TemporaryFolder folder;
    Sink sink;
    std::atomic<long long> now { 1700000000 };
    int reader = 0;
};

TEST_F (PartnerAnalytics, FourPositionsThenCloseSendOnePlayEvent)
{
    auto analytics = make();
    analytics->start();
    analytics->reader_opened (&reader, false);
    for (int position : { 0, 100, 200, 300 })
    {
        // One report at a time, so none is dropped for a slot in use.
        analytics->report_position (&reader, position);
        std::this_thread::sleep_for (std::chrono::milliseconds (150));
    }
    ASSERT_TRUE (waitFor ([&] { return analytics->is_playing(); }));
    analytics->reader_closed (&reader);
    ASSERT_TRUE (waitFor ([&] { return sink.all().size() == 1; }));
    const auto [path, json] = sink.all()[0];
    EXPECT_EQ (path, "/events/play/");
    EXPECT_EQ (partnertest::jsonMember (json, "play_time_seconds"), "0");
    EXPECT_EQ (partnertest::jsonMember (json, "heatmap"), "[1,1,1,0,0,0,0,0,0,0,0]");
    EXPECT_EQ (partnertest::jsonMember (json, "item_id"), "9");
    EXPECT_EQ (partnertest::jsonMember (json, "device_id"), "dev\"1"); // escaped, so the event parses
    // No advance for 600 s: the session ends by its time-out.
    now += 601;
    ASSERT_TRUE (waitFor ([&] { return sink.all().size() == 2; }));
    EXPECT_EQ (sink.all()[1].first, "/events/session/");
    EXPECT_EQ (partnertest::jsonMember (sink.all()[1].second, "session_end_trigger"), "10min_timeout");
    EXPECT_EQ (partnertest::jsonMember (sink.all()[1].second, "item_ids"), "[9]");
    EXPECT_TRUE (beatport::os::list_folder (events()).empty()); // marker gone
}

TEST_F (PartnerAnalytics, AKilledSessionsMarkerIsReportedOnce)
{
    beatport::os::write_file (events() + "/0b1c.session.txt", "");
    make();
    ASSERT_EQ (sink.all().size(), 1u);
    EXPECT_EQ (partnertest::jsonMember (sink.all()[0].second, "session_id"), "0b1c");
    EXPECT_EQ (partnertest::jsonMember (sink.all()[0].second, "session_end_trigger"), "shutdown");
    make();
    EXPECT_EQ (sink.all().size(), 1u);
}

TEST_F (PartnerAnalytics, ATwentyMinuteTracksEventArrivesWholeAndFailuresAreRetried)
{
    std::atomic<int> attempts { 0 };
    std::mutex lock;
    std::string received;
    server.handle ("/events/play/", [&] (const LoopbackServer::Request& request) {
        LoopbackServer::Reply reply;
        reply.status = attempts.fetch_add (1) == 0 ? 500 : 200;
        const std::lock_guard<std::mutex> guard (lock);
        received = request.body;
        return reply;
    });
    std::atomic<bool> online { false };
    beatport::EventStore store (services, events(), [&] { return online.load(); }, 100);

    auto analytics = make (1200000);
    analytics->start();
    analytics->reader_opened (&reader, true);
    analytics->report_position (&reader, 0);
    std::this_thread::sleep_for (std::chrono::milliseconds (150));
    analytics->report_position (&reader, 100);
    ASSERT_TRUE (waitFor ([&] { return analytics->is_playing(); }));
    analytics->reader_closed (&reader);
    ASSERT_TRUE (waitFor ([&] { return sink.all().size() == 1; }));
    store.store (sink.all()[0].first, sink.all()[0].second);

    // Stored while offline: kept as a file, not sent.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_EQ (attempts.load(), 0);
    EXPECT_EQ (eventFiles(), 1u);

    online = true;
    store.wake();
    ASSERT_TRUE (waitFor ([&] { return attempts.load() == 2 && eventFiles() == 0; }));
    const std::lock_guard<std::mutex> guard (lock);
    EXPECT_EQ (partnertest::jsonMember (received, "heatmap").size(), 2u + 12001u * 2u - 1u);
    EXPECT_EQ (partnertest::jsonMember (received, "offline"), "1");
}

TEST_F (PartnerAnalytics, ARefusedEventIsDroppedAndABrokenFileDeleted)
{
    server.replyJson ("/events/session/", "{\"detail\":\"bad\"}", 400);
    beatport::os::write_file (events() + "/1.10000.ev.txt", "not an event");
    beatport::EventStore store (services, events(), [] { return true; }, 100);
    store.store ("/events/session/", "{\"a\":1}");
    ASSERT_TRUE (waitFor ([&] { return server.requestsTo ("/events/session/").size() == 1 && beatport::os::list_folder (events()).empty(); }));
    EXPECT_EQ (server.requestsTo ("/events/session/")[0].body, "{\"a\":1}");
}
} // namespace
