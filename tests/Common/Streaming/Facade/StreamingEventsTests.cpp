// The services' log-in and fetch events reach the facade on the main thread,
// in the order they were raised, and become its notifications; a facade that
// goes while events are queued hears none of them.
#include "FacadeFixture.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/MainQueue.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using streamingtest::Facade;
using streamingtest::FacadeFixture;
using Listener = streaming::StreamingListener;

// Raises one event as the service itself would, through call, which hands it to the listeners. The
// event is a plain function pointer, so the lambda can copy it and stays valid when delivery is
// put off.
void raise (streaming::StreamingService& service, void (*event) (Listener&))
{
    service.call ([event] (Listener& l) { event (l); });
}

// One small function per event, all of the same type, so that the table below can name an event as
// data.
void login (Listener& l) { l.didLogin(); }
void loginError (Listener& l) { l.didLoginError (streaming::accountCheckFailed); }
void loginCancel (Listener& l) { l.didLoginCancel(); }
void logout (Listener& l) { l.didLogout(); }
void refresh (Listener& l) { l.didRefresh(); }
void streamError (Listener& l) { l.didStreamError ("soundcloud:tracks:1"); }
void limitError (Listener& l) { l.didDownloadLimitError(); }
void storageError (Listener& l) { l.didDownloadStorageError(); }
void playbackCall (Listener& l) { l.didPlaybackCall(); }
} // namespace

TEST (StreamingEvents, EachEventBecomesItsNotificationForItsServices)
{
    const struct
    {
        // Where an event concerns one service only, a second row raises it on the other service
        // and expects silence. A stream error, for example, is reported for SoundCloud and ignored
        // for Beatport.
        void (*event) (Listener&);
        int service;
        const char* name;       // null: nothing is posted
        const char* messageKey; // the user's text, when the notification has one
    } cases[] = {
        { login, Facade::beatport, Facade::DidLogIn, nullptr },
        { loginError, Facade::soundCloud, Facade::DidLogInError, "Caution_StreamingLoginError" },
        { loginCancel, Facade::beatport, Facade::DidLoginCancel, nullptr },
        { logout, Facade::soundCloud, Facade::DidLogOut, nullptr },
        { refresh, Facade::soundCloud, nullptr, nullptr },
        { streamError, Facade::soundCloud, Facade::DidDownloadErrorOccured, "Caution_StreamingServerNetworkError" },
        { streamError, Facade::beatport, nullptr, nullptr },
        { limitError, Facade::soundCloud, Facade::DidDownloadErrorOccured, "Caution_StreamingMaximumPlaybackError" },
        { limitError, Facade::beatport, nullptr, nullptr },
        { storageError, Facade::soundCloud, Facade::DidDownloadErrorOccured, "Caution_StreamingNotEnoughStorage" },
        { storageError, Facade::beatport, nullptr, nullptr },
        { playbackCall, Facade::beatport, Facade::DidDownloadErrorOccured, "Caution_BeatportDeviceLimit" },
        { playbackCall, Facade::soundCloud, nullptr, nullptr },
    };
    for (const auto& c : cases)
    {
        // A new facade for each row, so no log-in flags or notifications carry over from the row
        // before.
        FacadeFixture f;
        raise (c.service == Facade::beatport ? f.beatport : f.soundCloud, c.event);
        // Raised on the main thread: heard before the event returned.
        const auto posted = f.takePosted();
        if (c.name == nullptr)
        {
            EXPECT_TRUE (posted.empty()) << c.service;
            continue;
        }
        ASSERT_EQ (posted.size(), 1u) << c.name;
        EXPECT_EQ (posted[0].name, c.name);
        EXPECT_EQ ((int) posted[0].info[Facade::KeyServiceID], c.service);
        if (c.messageKey != nullptr)
        {
            // The facade and the test look up the same key, so a missing text could look alike on
            // both sides; checking that the key exists rules that out.
            EXPECT_TRUE (platform::LocalizedString::has (c.messageKey)) << c.messageKey;
            EXPECT_EQ (posted[0].info[Facade::KeyErrorString].toString(), platform::LocalizedString::get (c.messageKey));
        }
    }
}

TEST (StreamingEvents, ACompletedLogInReportsAndResetsTheRequestsFlagsAFailedOneKeepsThem)
{
    FacadeFixture f;
    // Asks for log-in type 2 without opening a window. The scripted service does not answer by
    // itself, so the events below stand for its outcomes.
    f.facade.login (Facade::beatport, 2, false);
    raise (f.beatport, loginError);
    raise (f.beatport, login);
    raise (f.beatport, login);
    // The failure reports openWindow false and keeps the flags, so the first success still reports
    // type 2 and false. That success resets them, and the second one reports the defaults, type 0
    // and true.
    const auto posted = f.takePosted();
    ASSERT_EQ (posted.size(), 3u);
    EXPECT_FALSE ((bool) posted[0].info[Facade::KeyOpenWindow]);
    EXPECT_EQ ((int) posted[1].info[Facade::KeyLogInType], 2);
    EXPECT_FALSE ((bool) posted[1].info[Facade::KeyOpenWindow]);
    EXPECT_EQ ((int) posted[2].info[Facade::KeyLogInType], 0);
    EXPECT_TRUE ((bool) posted[2].info[Facade::KeyOpenWindow]);
    EXPECT_EQ (f.facade.getLogInType (Facade::beatport), 0);
}

TEST (StreamingEvents, EventsRaisedElsewhereArriveLaterInTheirOrder)
{
    FacadeFixture f;
    std::thread service ([&] {
        for (int round = 0; round < 50; ++round)
        {
            raise (f.soundCloud, login);
            raise (f.soundCloud, logout);
            raise (f.beatport, loginCancel);
        }
    });
    // The main thread handles no messages during the join, so all 150 events are raised before the
    // first can be delivered. The check that follows depends on this.
    service.join();
    EXPECT_TRUE (f.takePosted().empty()); // none before the main thread runs
    std::vector<streamingtest::Posted> heard;
    // takePosted empties the fixture's log each time the condition is tried, so the notifications
    // are gathered in heard until all 50 * 3 = 150 are there.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        for (auto& p : f.takePosted())
            heard.push_back (std::move (p));
        return heard.size() == 150u;
    }));
    for (std::size_t i = 0; i < heard.size(); ++i)
    {
        const char* expected[] = { Facade::DidLogIn, Facade::DidLogOut, Facade::DidLoginCancel };
        // Each round raises three events, so the place within a round gives the name: i = 4 is 4 %
        // 3 = 1, a log-out. The third comes from the other service, so order holds across both.
        EXPECT_EQ (heard[i].name, expected[i % 3]) << i;
    }
}

TEST (StreamingEvents, AFacadeThatGoesHearsNoQueuedEventAndLeavesTheServices)
{
    // Built without the fixture, because here the facade has to end before its services and the
    // centre, which are checked afterwards.
    streamingtest::ScriptedService soundCloud, beatport;
    platform::NotificationCenter centre;
    std::atomic<int> heard { 0 };
    centre.addObserver (&heard, Facade::DidLogOut, nullptr, [&] (const platform::Notification&) { ++heard; });
    {
        Facade facade (&soundCloud, &beatport, centre);
        EXPECT_EQ (soundCloud.getNumListeners(), 1);
        std::thread service ([&] { raise (soundCloud, logout); });
        // The event has been raised but no messages have been handled since, so it is still queued
        // when the block ends and destroys the facade.
        service.join();
    }
    EXPECT_EQ (soundCloud.getNumListeners(), 0);
    EXPECT_EQ (beatport.getNumListeners(), 0);
    // Gives the queued event its chance to be delivered; only after this does a count of zero mean
    // anything.
    testkit::pumpMessages (50);
    EXPECT_EQ (heard.load(), 0);
    centre.removeObserver (&heard);
}

// Requests, their cancels and log-in events from several threads at once
// (run under ThreadSanitizer with the concurrency tests).
TEST (StreamingEvents, RequestsCancelsAndLogInEventsTogether)
{
    FacadeFixture f;
    std::atomic<bool> stop { false };
    std::thread events ([&] {
        while (! stop.load())
        {
            raise (f.soundCloud, login);
            raise (f.beatport, loginError);
            // The pause slows the loop, which would otherwise fill the message queue faster than
            // the main thread empties it.
            juce::Thread::sleep (1);
        }
    });
    std::thread relogin ([&] {
        for (int i = 0; i < 200; ++i)
        {
            f.facade.login (Facade::soundCloud, 2, false);
            (void) f.facade.isLoggedIn (Facade::soundCloud);
            (void) f.facade.isProbablyLoggedIn (Facade::beatport);
        }
    });
    for (int i = 0; i < 50; ++i)
    {
        // Replaces the script each round, so at most one answer of three records is waiting. A
        // search that finds none left gets the default empty success.
        f.soundCloud.script ({ { 200, 3 } });
        // The queries go round x0, x1 and x2, so the same search returns every third round while
        // others come between.
        f.facade.searchTracks (Facade::soundCloud, 0, 0, "x" + juce::String (i % 3));
        f.facade.requestTracks (Facade::beatport);
        // Lets the main thread handle queued events and results between the requests, so that
        // delivery overlaps with the calls from the other threads.
        testkit::pumpMessages (1);
    }
    // This thread ends after its 200 rounds, whereas the events thread runs until it is told to
    // stop. Joining in this order keeps events coming for as long as log-ins are being requested.
    relogin.join();
    stop = true;
    events.join();
    // Requests may still be running on the facade's own threads; they are waited for before the
    // last messages are handled and the log is read.
    f.facade.waitForRequests (Facade::soundCloud, Facade::kindSearch);
    f.facade.waitForRequests (Facade::beatport, Facade::kindTracks);
    testkit::pumpMessages (20);
    // How many notifications arrive, and in what order, depends on how the threads were scheduled,
    // so only their presence is checked.
    EXPECT_FALSE (f.takePosted().empty());
}
