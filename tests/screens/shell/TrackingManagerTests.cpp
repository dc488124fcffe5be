// The usage counters on a counter file made from the shipped template in a
// documents folder of the test's own. The pause after each event is the
// test's own sleeper, which only records what it was asked for.

#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/PropertyList.h"
#include "Source/Platform/Services/AnalyticsService.h"
#include "Source/screens/shell/TrackingManager.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using platform::AnalyticsService;
using platform::PropertyList;
using shell::TrackingManager;

namespace
{
// The path of one counter in the file. An empty label means that the number sits directly under
// the action; the start minutes use the category alone.
struct Counter
{
    juce::String category, action, label;
};

// The counters, the analytics record, the sleeper and the documents folder are shared by the whole
// process. The fixture therefore sets them up afresh for each test and takes its own hooks out
// afterwards.
class UsageCounters : public ::testing::Test
{
protected:
    UsageCounters()
    {
        documents.createDirectory();
        // Set before the copy below, so that counterFile() names a file in this test's folder.
        platform::DocumentsFolder::set (documents.getFullPathName());
        juce::File (DJ_BUNDLE_FOLDER).getChildFile (TrackingManager::templateFileName).copyFileTo (TrackingManager::counterFile());
        // Also makes the start-up event sendable again, which otherwise goes out once per process.
        TrackingManager::initializeAnalytics();
        AnalyticsService::sharedInstance().clearRecord();
        // Pauses are noted instead of slept, so a send of some two hundred events does not have to
        // wait. The function captures this and must be taken out before the fixture goes.
        TrackingManager::setSleeper ([this] (double seconds) { pauses.push_back (seconds); });
    }
    ~UsageCounters() override
    {
        TrackingManager::setSleeper ({});
        AnalyticsService::sharedInstance().setEventObserver ({});
        platform::DocumentsFolder::set ({});
    }

    // Reads the file anew on each call, so tests see what was stored and not a copy in memory. A
    // missing file gives an empty value, whose entries read as 0 when cast to int.
    static juce::var counters() { return PropertyList::read (TrackingManager::counterFile()).value_or (juce::var()); }

    static juce::var valueOf (const Counter& c) { return valueIn (counters(), c); }

    // Follows one, two or three levels down: the start minutes lie at the top, a counter without a
    // label under its action, the others under their label.
    static juce::var valueIn (const juce::var& root, const Counter& c)
    {
        if (c.category == TrackingManager::launchMinutesCategory)
            return root[c.category.toRawUTF8()];
        const auto actions = root[c.category.toRawUTF8()];
        return c.label.isEmpty() ? actions[c.action.toRawUTF8()] : actions[c.action.toRawUTF8()][c.label.toRawUTF8()];
    }

    // Each save adds one to the counter, the last argument being 0 here. With times at 0 nothing
    // is written.
    static void count (const Counter& c, int times)
    {
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE (TrackingManager::saveEventToAnalytics (c.category, c.action, c.label, 0));
    }

    static std::vector<platform::AnalyticsEvent> events() { return AnalyticsService::sharedInstance().sentEvents(); }

    // Every counter of the template with a path, in file order (the start
    // minutes and the date aside).
    static std::vector<Counter> templateCounters()
    {
        // Properties keep the order in which they were read, so the list can be compared with the
        // order of sending. Top-level values that are not dictionaries, such as the date, drop out
        // at the cast.
        std::vector<Counter> all;
        const auto root = counters();
        for (const auto& category : root.getDynamicObject()->getProperties())
            if (auto* actions = category.value.getDynamicObject())
                for (const auto& action : actions->getProperties())
                {
                    if (auto* labels = action.value.getDynamicObject())
                        for (const auto& label : labels->getProperties())
                            all.push_back ({ category.name.toString(), action.name.toString(), label.name.toString() });
                    else
                        all.push_back ({ category.name.toString(), action.name.toString(), {} });
                }
        return all;
    }

    // The counter file is synced on every write: kept in memory.
    testkit::TemporaryFolder temporary { testkit::TemporaryFolder::Backing::memory };
    // Derived from temporary, so it has to be declared after it.
    juce::File documents = temporary.file ("Documents");
    std::vector<double> pauses;
};

// Inet sockets of this process: its socket descriptors that the kernel lists
// as TCP or UDP sockets.
int openInternetSockets()
{
    // The kernel shows a socket descriptor as a link such as socket:[12345]; the number in
    // brackets is the inode that its network tables list too.
    std::set<juce::String> inodes;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/fd"), false, "*", juce::File::findFilesAndDirectories))
    {
        const auto target = entry.getFile().getLinkedTarget().getFileName();
        if (target.startsWith ("socket:["))
            inodes.insert (target.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false));
    }
    // Sockets of other kinds, such as Unix sockets, do not appear in these four tables and so are
    // not counted.
    int found = 0;
    for (const auto* table : { "tcp", "tcp6", "udp", "udp6" })
    {
        juce::StringArray lines;
        lines.addLines (juce::File (juce::String ("/proc/self/net/") + table).loadFileAsString());
        for (const auto& line : lines)
        {
            juce::StringArray fields;
            fields.addTokens (line, " ", {});
            fields.removeEmptyStrings();
            // The inode is the tenth column of a row. The heading row has a word in that place,
            // which matches no inode.
            if (fields.size() > 9 && inodes.count (fields[9]) != 0)
                ++found;
        }
    }
    return found;
}
} // namespace

TEST_F (UsageCounters, ACounterIsSentWithItsCountOnceAndReset)
{
    struct Case
    {
        Counter counter;
        int counted;
    };
    const Case cases[] = {
        { { "Qamo Layout", "JOG", {} }, 0 },
        { { "Qamo Layout", "HORIZONTAL", {} }, 3 },
        { { "PAD FX", "ECHO", "3/4 beat" }, 0 },
        { { "PAD FX", "ECHO", "3/4 beat" }, 3 },
        { { "SAMPLER", "909RIM", "User Pack" }, 3 },
    };
    // The cases run on one counter file in this order. The same PAD FX counter comes first
    // uncounted and then counted three times, so it must still be at 0 when its second case
    // starts.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.counter.category + " / " + c.counter.action + " / " + c.counter.label);
        AnalyticsService::sharedInstance().clearRecord();
        pauses.clear();
        count (c.counter, c.counted);

        // The 99 is a decoy: the event must carry the stored count, 3 in the counted cases, and
        // not the value passed in.
        const bool sent = TrackingManager::sendEventTracking (c.counter.category, c.counter.action, c.counter.label, 99, "Deck");
        EXPECT_EQ (sent, c.counted > 0);
        ASSERT_EQ (events().size(), c.counted > 0 ? 1u : 0u);
        if (c.counted > 0)
        {
            EXPECT_EQ (events()[0].category, c.counter.category);
            EXPECT_EQ (events()[0].action, c.counter.action);
            EXPECT_EQ (events()[0].label, c.counter.label);
            EXPECT_EQ (events()[0].value, c.counted);
            EXPECT_EQ (events()[0].screenName, "Deck");
            // One pause follows the event that went out; a counter at 0 causes neither an event
            // nor a pause.
            EXPECT_EQ (pauses, std::vector<double> { TrackingManager::pauseAfterEventSeconds });
        }
        else
        {
            EXPECT_TRUE (pauses.empty());
        }
        EXPECT_EQ ((int) valueOf (c.counter), 0);

        // Sent once: the next send finds 0.
        EXPECT_FALSE (TrackingManager::sendEventTracking (c.counter.category, c.counter.action, c.counter.label, 0, {}));
        EXPECT_EQ (events().size(), c.counted > 0 ? 1u : 0u);
    }
}

TEST_F (UsageCounters, UserCountersAreReportedOnceThenStayAtMinusOne)
{
    // The two counters differ in what a send leaves behind: the one whose action ends in " User"
    // goes to -1, the other back to 0.
    const Counter user { "Controller", "KZT_Tiko4 User", {} }, frequency { "Controller", "KZT_Tiko4 Frequency", {} };
    const auto sendBoth = [&]
    {
        for (const auto& c : { frequency, user })
            TrackingManager::sendEventTracking (c.category, c.action, {}, 0, {});
    };
    count (user, 1);
    count (frequency, 2);
    sendBoth();
    ASSERT_EQ (events().size(), 2u);
    EXPECT_EQ ((int) valueOf (user), -1);
    EXPECT_EQ ((int) valueOf (frequency), 0);

    // Later connections count the frequency only; the user counter stays at
    // -1 through every later send.
    count (frequency, 1);
    // The record is cleared and both are sent twice. The first round reports the frequency of 1
    // and the second finds it at 0, while the user counter at -1 is passed over both times, which
    // leaves one event.
    AnalyticsService::sharedInstance().clearRecord();
    sendBoth();
    sendBoth();
    ASSERT_EQ (events().size(), 1u);
    EXPECT_EQ (events()[0].action, frequency.action);
    EXPECT_EQ ((int) valueOf (user), -1);
}

TEST_F (UsageCounters, StartMinutesAreReportedOncePerProcess)
{
    const Counter minutes { TrackingManager::launchMinutesCategory, {}, {} };
    // Start minutes are replaced, not added up: 5 followed by 12 stores 12, not 17.
    ASSERT_TRUE (TrackingManager::saveEventToAnalytics (minutes.category, {}, {}, 5));
    ASSERT_TRUE (TrackingManager::saveEventToAnalytics (minutes.category, {}, {}, 12));
    EXPECT_EQ ((int) valueOf (minutes), 12);

    EXPECT_FALSE (TrackingManager::isEventSended (7));
    EXPECT_TRUE (TrackingManager::sendWakeUpTimeToAnalytics (TrackingManager::wakeUpEventId, {}, {}, 0));
    ASSERT_EQ (events().size(), 1u);
    EXPECT_EQ (events()[0].category, TrackingManager::launchMinutesCategory);
    // The start-up event has no action of its own in the file, so it carries the tracker's client
    // id there.
    EXPECT_EQ (events()[0].action, AnalyticsService::sharedInstance().defaultTracker()->clientId());
    EXPECT_EQ (events()[0].value, 12);
    EXPECT_EQ (events()[0].trackingId, TrackingManager::trackingId);
    EXPECT_EQ ((int) valueOf (minutes), 0);

    // New minutes are stored after the event has gone out. The second send in the same process is
    // refused and must leave the 30 in the file for a later start.
    ASSERT_TRUE (TrackingManager::saveEventToAnalytics (minutes.category, {}, {}, 30));
    EXPECT_FALSE (TrackingManager::sendWakeUpTimeToAnalytics (TrackingManager::wakeUpEventId, {}, {}, 0));
    EXPECT_FALSE (TrackingManager::isEventSended (TrackingManager::wakeUpEventId));
    // Another event id sends nothing through this path, whatever category comes with it.
    EXPECT_FALSE (TrackingManager::sendWakeUpTimeToAnalytics (7, "Other", {}, 0));
    EXPECT_EQ (events().size(), 1u);
    EXPECT_EQ ((int) valueOf (minutes), 30);
    EXPECT_EQ (AnalyticsService::sharedInstance().dispatchInterval(), 30.0);
    EXPECT_TRUE (AnalyticsService::sharedInstance().tracksUncaughtExceptions());
    EXPECT_EQ (AnalyticsService::sharedInstance().logLevel(), AnalyticsService::LogLevel::error);
}

TEST_F (UsageCounters, AnAllZeroSendStampsTheDateWithoutPausing)
{
    // The stored date may be cut to whole seconds and so lie up to 999 ms before the call; a
    // second of margin on either side covers that.
    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (1.0);
    // Succeeds although there is nothing to report: counters at 0 are passed over without a pause,
    // and the date is still stamped, so the next week starts from here.
    EXPECT_TRUE (TrackingManager::sendDataToAnalytics());
    const auto after = juce::Time::getCurrentTime() + juce::RelativeTime::seconds (1.0);

    EXPECT_TRUE (events().empty());
    EXPECT_TRUE (pauses.empty());
    const auto stamped = PropertyList::dateOf (counters()[TrackingManager::lastSendDateKey]);
    ASSERT_TRUE (stamped.has_value());
    EXPECT_GE (*stamped, before);
    EXPECT_LE (*stamped, after);
}

TEST_F (UsageCounters, TheWeeklySendReportsEveryCounterOfTheTemplateOnTheMachine)
{
    const auto all = templateCounters();
    // 13 + 90 + 64 + 40 = 207 counters. A template with a counter more or less fails here, before
    // the order of sending is compared.
    ASSERT_EQ (all.size(), 13u + 18u * 5u + 32u * 2u + 8u * 5u);
    // Every counter at 1.
    auto root = counters();
    // The objects inside root are shared by reference, so setting a property through these
    // pointers changes root itself, and one write afterwards stores the whole set.
    for (const auto& c : all)
    {
        auto* actions = root[c.category.toRawUTF8()].getDynamicObject();
        if (c.label.isEmpty())
            actions->setProperty (c.action, 1);
        else
            actions->getProperty (c.action).getDynamicObject()->setProperty (c.label, 1);
    }
    ASSERT_TRUE (PropertyList::write (TrackingManager::counterFile(), root));

    // A client that talked to a server would hold its connection while its
    // first event goes out.
    int socketsWhileSending = -1;
    // Looks at the sockets during the first event alone. The start value of -1 also catches a send
    // without events, since the check below expects 0.
    AnalyticsService::sharedInstance().setEventObserver ([&] (const platform::AnalyticsEvent&)
    {
        if (socketsWhileSending < 0)
            socketsWhileSending = openInternetSockets();
    });
    TrackingManager::sendDataToAnalytics();

    // Template order and the send's order agree, one event of 1 per counter.
    const auto sent = events();
    ASSERT_EQ (sent.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i)
    {
        // The joined path makes a mismatch print the whole counter instead of one part of it.
        EXPECT_EQ (sent[i].category + "/" + sent[i].action + "/" + sent[i].label,
                   all[i].category + "/" + all[i].action + "/" + all[i].label);
        EXPECT_EQ (sent[i].value, 1);
    }
    EXPECT_EQ (pauses.size(), all.size());
    EXPECT_EQ (socketsWhileSending, 0);
    EXPECT_EQ (openInternetSockets(), 0);
    const auto after = counters();
    // After the send the counters whose action ends in " User" stand at -1, so that they are not
    // reported again, and the rest at 0.
    for (const auto& c : all)
        EXPECT_EQ ((int) valueIn (after, c), c.action.endsWith (" User") ? -1 : 0) << c.action << " " << c.label;
}

TEST_F (UsageCounters, ACountMadeDuringASendSurvives)
{
    const Counter layout { "Qamo Layout", "VERTICAL", {} };
    count (layout, 4);

    // While the send's operation holds the counter it has read (between its
    // event and its reset), the user switches layouts on another thread.
    std::thread user;
    std::atomic<bool> counted { false };
    // The observer is called inside the send's own operation, after the count of 4 was read and
    // before the reset. This is the moment when a count made elsewhere could be wiped out.
    AnalyticsService::sharedInstance().setEventObserver ([&] (const platform::AnalyticsEvent&)
    {
        user = std::thread ([&] {
            // The save has to wait in the counter queue behind the running send, so two operations
            // there mean that it is waiting. If it could run at once, counted would end the wait
            // instead, and the reset would then destroy the count.
            TrackingManager::saveEventToAnalytics (layout.category, layout.action, {}, 0);
            counted = true;
        });
        // Return once the count has either happened or is waiting its turn.
        while (! counted && TrackingManager::counterQueue().operationCount() < 2)
            std::this_thread::yield();
    });
    TrackingManager::sendEventTracking (layout.category, layout.action, {}, 0, {});
    user.join();

    ASSERT_EQ (events().size(), 1u);
    EXPECT_EQ (events()[0].value, 4);
    // The 4 were reported and reset, and then the waiting save added its 1. A lost count would
    // leave 0 here.
    EXPECT_EQ ((int) valueOf (layout), 1);
}

TEST_F (UsageCounters, AMissingFileOrCategoryStoresAndSendsNothing)
{
    // An unknown category or action is refused, unlike the unknown label further down, which is
    // added to its action.
    EXPECT_FALSE (TrackingManager::saveEventToAnalytics ("Unknown Category", "JOG", {}, 0));
    EXPECT_FALSE (TrackingManager::saveEventToAnalytics ("PAD FX", "NO SUCH FX", "1/4 beat", 0));
    // A label the action's dictionary lacks starts from 0.
    EXPECT_TRUE (TrackingManager::saveEventToAnalytics ("PAD FX", "ECHO", "2/1 beat", 0));
    EXPECT_EQ ((int) valueOf ({ "PAD FX", "ECHO", "2/1 beat" }), 1);

    ASSERT_TRUE (TrackingManager::counterFile().deleteFile());
    EXPECT_FALSE (TrackingManager::saveEventToAnalytics ("Qamo Layout", "JOG", {}, 0));
    // Reports success even without a file, but sends nothing and must not create the file as a
    // side effect.
    EXPECT_TRUE (TrackingManager::sendDataToAnalytics());
    EXPECT_TRUE (events().empty());
    EXPECT_FALSE (TrackingManager::counterFile().exists());
}

namespace
{
// Cuts the milliseconds, so 5999 ms becomes 5000. A date written to the file can then be compared
// for equality after it is read back.
juce::Time wholeSecondsNow()
{
    return juce::Time ((juce::Time::getCurrentTime().toMilliseconds() / 1000) * 1000);
}

// Rewrites one entry of the counter file's top level.
void setTopLevel (const juce::String& key, const juce::var& value)
{
    // A missing file yields an empty value without an object, so the check below stops before
    // anything is written. Setting the property through the object changes root itself, which is
    // then stored.
    auto root = PropertyList::read (TrackingManager::counterFile()).value_or (juce::var());
    ASSERT_NE (root.getDynamicObject(), nullptr);
    root.getDynamicObject()->setProperty (key, value);
    ASSERT_TRUE (PropertyList::write (TrackingManager::counterFile(), root));
}
} // namespace

TEST (UsageCounterDays, WholeDaysAreCountedTowardZero)
{
    // Months count from 0 in juce::Time, and the final false selects UTC, so a daylight-saving
    // change cannot lengthen or shorten a day.
    const juce::Time base (2026, 0, 10, 12, 0, 30, 0, false);
    // One second short of seven days is still 6, and exactly seven days is 7. The negative case
    // lies one second beyond a day back and gives -1; rounding down would give -2.
    const struct
    {
        juce::int64 offsetMs;
        int days;
    } cases[] = {
        { 0, 0 },
        { 7LL * 86400000 - 1000, 6 },
        { 7LL * 86400000, 7 },
        { 7LL * 86400000 + 999, 7 }, // the fraction of a second is dropped
        { 15LL * 86400000 + 3600000, 15 },
        { -86400000LL - 1000, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TrackingManager::wholeDaysBetween (base, base + juce::RelativeTime::milliseconds (c.offsetMs)), c.days)
            << c.offsetMs;
}

TEST_F (UsageCounters, TheStartMakesTheFileOnceAndSendsInTheBackgroundWhenAWeekIsOver)
{
    const auto templateFile = juce::File (DJ_BUNDLE_FOLDER).getChildFile (TrackingManager::templateFileName);

    // No template and no file: nothing is made, nothing sent.
    ASSERT_TRUE (TrackingManager::counterFile().deleteFile());
    EXPECT_FALSE (TrackingManager::startUsageCounters (documents.getChildFile ("missing.plist")));
    // Sends run in the background, so the queue has to be empty before the checks can prove that
    // nothing was made or sent.
    TrackingManager::sendQueue().waitUntilAllOperationsAreFinished();
    EXPECT_FALSE (TrackingManager::counterFile().exists());

    // First start: the template copied with today's send date; not due.
    TrackingManager::initializeAnalytics();
    // Whole seconds again, as the stamp in the file may lie a fraction before the real time of the
    // call.
    const auto before = wholeSecondsNow();
    EXPECT_FALSE (TrackingManager::startUsageCounters (templateFile));
    TrackingManager::sendQueue().waitUntilAllOperationsAreFinished();
    const auto made = PropertyList::dateOf (counters()[TrackingManager::lastSendDateKey]);
    ASSERT_TRUE (made.has_value());
    EXPECT_GE (*made, before);
    EXPECT_LE (*made, juce::Time::getCurrentTime());
    EXPECT_TRUE (events().empty());

    // Later starts: the file is kept; the previous run's minutes are the
    // start-up event; the weekly send follows once 7 whole days are over.
    const Counter jog { "Qamo Layout", "JOG", {} };
    // Just short of a week, exactly a week and far beyond it: the send is due from the seventh
    // whole day on.
    for (const int daysBack : { 6, 7, 30 })
    {
        SCOPED_TRACE (daysBack);
        // Stands for a new process: without it the start-up event would go out in the first round
        // and be held back in the later ones.
        TrackingManager::initializeAnalytics();
        AnalyticsService::sharedInstance().clearRecord();
        pauses.clear();
        // Cutting to whole seconds moves the date back, never forward, so the round with 7 days
        // has at least seven full days behind it.
        const auto lastSend = wholeSecondsNow() - juce::RelativeTime::days (daysBack);
        setTopLevel (TrackingManager::lastSendDateKey, PropertyList::date (lastSend));
        ASSERT_TRUE (TrackingManager::saveEventToAnalytics (TrackingManager::launchMinutesCategory, {}, {}, 9));
        count (jog, 2);

        const bool due = daysBack >= 7;
        EXPECT_EQ (TrackingManager::startUsageCounters (templateFile), due);
        TrackingManager::sendQueue().waitUntilAllOperationsAreFinished();

        const auto sent = events();
        // The start-up event goes out whether or not the week is over; the JOG counter follows it
        // as a second event when the send is due.
        ASSERT_EQ (sent.size(), due ? 2u : 1u);
        EXPECT_EQ (sent[0].category, TrackingManager::launchMinutesCategory);
        EXPECT_EQ (sent[0].value, 9);
        if (due)
        {
            EXPECT_EQ (sent[1].action, "JOG");
            EXPECT_EQ (sent[1].value, 2);
        }
        // The start-up event is followed by a pause as well, so the numbers agree in both cases.
        EXPECT_EQ (pauses.size(), sent.size());
        EXPECT_EQ ((int) valueOf (jog), due ? 0 : 2);
        const auto stamped = PropertyList::dateOf (counters()[TrackingManager::lastSendDateKey]);
        ASSERT_TRUE (stamped.has_value());
        if (due)
        {
            // A send that was due stamps a new date. The minute of margin allows for a slow
            // machine and still tells it from a date at least seven days old.
            EXPECT_GE (*stamped, wholeSecondsNow() - juce::RelativeTime::minutes (1.0));
        }
        else
        {
            EXPECT_EQ (*stamped, lastSend);
        }
        // Not due: the counts wait for the week's send (cleared here for the
        // next case).
        if (! due)
        {
            // Without this the 2 left over from the round with 6 days would add to the next 2, and
            // the event would carry 4.
            auto root = counters();
            root["Qamo Layout"].getDynamicObject()->setProperty ("JOG", 0);
            ASSERT_TRUE (PropertyList::write (TrackingManager::counterFile(), root));
        }
    }
}

TEST_F (UsageCounters, StoppingEndsAWeeklySendAndTheNextStartSendsTheRest)
{
    const auto templateFile = juce::File (DJ_BUNDLE_FOLDER).getChildFile (TrackingManager::templateFileName);
    const Counter jog { "Qamo Layout", "JOG", {} }, horizontal { "Qamo Layout", "HORIZONTAL", {} };
    count (jog, 1);
    count (horizontal, 3);
    // Eight days back, so the start below finds the weekly send due.
    const auto lastSend = wholeSecondsNow() - juce::RelativeTime::days (8);
    setTopLevel (TrackingManager::lastSendDateKey, PropertyList::date (lastSend));

    // The real pause after each event; the send is stopped during the first.
    TrackingManager::setSleeper ({});
    std::atomic<int> seen { 0 };
    AnalyticsService::sharedInstance().setEventObserver ([&] (const platform::AnalyticsEvent&) { ++seen; });
    ASSERT_TRUE (TrackingManager::startUsageCounters (templateFile));
    // An upper limit of 60 seconds, so that a send which does not begin fails the test instead of
    // hanging it.
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
    while (seen.load() == 0 && juce::Time::getMillisecondCounter() < giveUp)
        std::this_thread::yield();
    // The send is now in the pause after its first event, which is why the second counter has not
    // followed yet.
    ASSERT_EQ (seen.load(), 1);
    // Returns once the background send has ended, as the empty queue right after it shows, so the
    // reads below do not race with it.
    TrackingManager::stopSending();
    EXPECT_EQ (TrackingManager::sendQueue().operationCount(), 0);

    ASSERT_EQ (events().size(), 1u);
    EXPECT_EQ (events()[0].action, "JOG");
    // JOG was reported and is already reset, so the next start does not send it twice. HORIZONTAL
    // keeps its 3, and the old date stays, which leaves the week due.
    EXPECT_EQ ((int) valueOf (jog), 0);
    EXPECT_EQ ((int) valueOf (horizontal), 3);
    EXPECT_EQ (PropertyList::dateOf (counters()[TrackingManager::lastSendDateKey]), lastSend);

    // The next start sends what is left and completes the week.
    TrackingManager::setSleeper ([this] (double seconds) { pauses.push_back (seconds); });
    // Starts over as a new process would, with the recording sleeper back in place so that the
    // rest goes out without waiting.
    TrackingManager::initializeAnalytics();
    AnalyticsService::sharedInstance().clearRecord();
    ASSERT_TRUE (TrackingManager::startUsageCounters (templateFile));
    TrackingManager::sendQueue().waitUntilAllOperationsAreFinished();
    ASSERT_EQ (events().size(), 1u);
    EXPECT_EQ (events()[0].action, "HORIZONTAL");
    EXPECT_EQ (events()[0].value, 3);
    EXPECT_EQ ((int) valueOf (horizontal), 0);
    // A new date is stamped because this send ran to its end; the one that was stopped left the
    // date alone.
    EXPECT_NE (PropertyList::dateOf (counters()[TrackingManager::lastSendDateKey]), lastSend);
}
