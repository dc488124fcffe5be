/*
 * Checks how a broadcaster passes a notification, given as a pointer to a listener member
 * function, to its listeners, and what it does when one side is no longer alive. The broadcaster
 * supplies its owner's state itself; the caller gives just the remaining arguments. Listeners
 * write into a shared journal string, so order, arguments and missing calls show up as text. While
 * recording is on, notifications are stored without duplicates instead of delivered, and the test
 * later plays them back. The last test carries a change from the audio thread to the message
 * thread through a callback buffer.
 */
#include "Source/Audio/Messaging/AudioThreadCallbacker.h"
#include "Source/Audio/Messaging/StatBroadcaster.h"
#include "support/CheckLog.h"
#include "support/LivenessDamage.h"
#include "support/MessageThread.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vqxfrm;

namespace
{
// Virtual inheritance leaves an object that reaches ExistenceConfirmable by several paths with a
// single copy of that base.
class IClient : public virtual ExistenceConfirmable
{
public:
    virtual ~IClient() = default;
};

class ITrackState : public virtual ExistenceConfirmable
{
public:
    virtual ~ITrackState() = default;
    virtual int slotCount() const = 0;
};

// The signatures differ on purpose in the place of the state: first for most of them, second after
// a client. The broadcaster has to insert the owner's state in the right place for both. Empty
// bodies let a listener override only what it needs.
class ITrackListener : public virtual ExistenceConfirmable
{
public:
    virtual ~ITrackListener() = default;
    virtual void onChanged (ITrackState*) {}
    virtual void onSlotChanged (ITrackState*, int) {}
    virtual void onSyncModeChanged (IClient*, ITrackState*) {}
    virtual void onHotCueLaunched (IClient*, ITrackState*, int, bool) {}
    virtual void onRenamed (ITrackState*, std::string) {}
};

class Track : public ITrackState
{
public:
    // A fixed value that JournalListener::write compares with, to tell that the state it got is
    // usable.
    int slotCount() const override { return 4; }
};

using Broadcaster = StatBroadcaster<ITrackListener, ITrackState, ITrackState>;

// Writes every notification it gets into a shared journal.
class JournalListener : public ITrackListener
{
public:
    // With a broadcaster given, the listener registers itself here and removes itself in the
    // destructor, so that broadcaster must outlive it. With none, the test does the registering
    // and nothing is removed.
    JournalListener (std::string& journalIn, char nameIn, Broadcaster* registeredWithIn = nullptr)
        : journal (journalIn), name (nameIn), registeredWith (registeredWithIn)
    {
        if (registeredWith != nullptr)
            registeredWith->addListener (this);
    }

    ~JournalListener() override
    {
        if (registeredWith != nullptr)
            registeredWith->removeListener (this);
    }

    void onChanged (ITrackState* state) override { write ("c", state); }
    void onSlotChanged (ITrackState* state, int slot) override { write ("s" + std::to_string (slot), state); }
    void onSyncModeChanged (IClient* client, ITrackState* state) override
    {
        // The case of the letter records whether a client came along: 'm' for null, 'M' for a real
        // one.
        write (client == nullptr ? "m" : "M", state);
    }
    void onHotCueLaunched (IClient* client, ITrackState* state, int number, bool keyChanged) override
    {
        // Number 3 with a client and a changed key becomes "H3k"; number 5 with neither becomes
        // "h5".
        write ((client == nullptr ? "h" : "H") + std::to_string (number) + (keyChanged ? "k" : ""), state);
    }

    void onRenamed (ITrackState* state, std::string title) override { write ("n" + title, state); }

    // An entry is the listener's name, the event and a space, such as "as2 " for listener a and
    // slot 2. A '!' before the space marks a null or wrong state, so an expected journal without
    // one also verifies the state.
    void write (const std::string& what, ITrackState* state)
    {
        journal += name;
        journal += what;
        if (state == nullptr || state->slotCount() != 4)
            journal += "!";
        journal += ' ';
    }

    std::string& journal;
    char name;
    Broadcaster* registeredWith;
};
} // namespace

TEST (StatBroadcaster, ListenersAreCalledInRegistrationOrderWithTheOwnerState)
{
    std::string journal;
    Track track;
    Broadcaster broadcaster (&track);
    JournalListener a (journal, 'a'), b (journal, 'b');
    broadcaster.addListener (&a);
    broadcaster.addListener (&b);

    broadcaster.notifyToListeners (&ITrackListener::onChanged);
    broadcaster.notifyToListeners (&ITrackListener::onSlotChanged, 2);
    broadcaster.notifyToListeners (&ITrackListener::onSyncModeChanged, nullptr);
    // The outer order is that of the notifications, the inner one that of registration: a comes
    // before b each time.
    EXPECT_EQ (journal, "ac bc as2 bs2 am bm ");
}

TEST (StatBroadcaster, ListenerRegisteredTwiceIsCalledOncePerNotification)
{
    std::string journal;
    Track track;
    Broadcaster broadcaster (&track);
    JournalListener a (journal, 'a');
    broadcaster.addListener (&a);
    broadcaster.addListener (&a);

    broadcaster.notifyToListeners (&ITrackListener::onChanged);
    EXPECT_EQ (journal, "ac ");
    EXPECT_EQ (broadcaster.getNumListeners(), 1);
}

TEST (StatBroadcaster, RecordingKeepsEachDistinctNotificationOnceForLaterDelivery)
{
    struct Case
    {
        const char* name;
        std::vector<int> slots; // -1: onChanged, otherwise onSlotChanged (slot)
        std::size_t expectedRecords;
        std::string expectedJournal;
    };
    // A record counts as a duplicate only if both member and argument match. In the last case the
    // second 1 equals the first and is dropped, while 2 is kept, giving two records in the order
    // they first appeared.
    const Case cases[] = {
        { "three identical", { -1, -1, -1 }, 1, "ac " },
        { "two different", { -1, 3 }, 2, "ac as3 " },
        { "same member, different argument", { 1, 2, 1 }, 2, "as1 as2 " },
    };

    for (const auto& c : cases)
    {
        std::string journal;
        Track track;
        Broadcaster broadcaster (&track);
        JournalListener a (journal, 'a', &broadcaster);

        broadcaster.setRecording (true);
        for (const int slot : c.slots)
        {
            if (slot < 0)
                broadcaster.notifyToListeners (&ITrackListener::onChanged);
            else
                broadcaster.notifyToListeners (&ITrackListener::onSlotChanged, slot);
        }
        // Nothing may reach the listener while recording is on, even though it is registered.
        EXPECT_EQ (journal, "") << c.name;
        ASSERT_EQ (broadcaster.getRecordedCalls().size(), c.expectedRecords) << c.name;

        // Turning recording off neither delivers nor discards what was stored; the loop below
        // still finds the records.
        broadcaster.setRecording (false);
        for (const auto& call : broadcaster.getRecordedCalls())
            broadcaster.deliverRecordedCall (call);
        broadcaster.clearRecordedCalls();
        EXPECT_EQ (journal, c.expectedJournal) << c.name;
    }
}

TEST (StatBroadcaster, NotificationWithSeveralArgumentsIsRecordedLikeTheOthers)
{
    std::string journal;
    Track track;
    Broadcaster broadcaster (&track);
    JournalListener a (journal, 'a', &broadcaster);
    // The client stays in scope until delivery, since the listener is handed a pointer to it.
    struct Client : public IClient
    {
    } client;

    broadcaster.setRecording (true);
    broadcaster.notifyToListeners (&ITrackListener::onHotCueLaunched, &client, 3, true);
    broadcaster.notifyToListeners (&ITrackListener::onHotCueLaunched, &client, 3, true);
    broadcaster.notifyToListeners (&ITrackListener::onHotCueLaunched, static_cast<IClient*> (nullptr), 5, false);
    broadcaster.notifyToListeners (&ITrackListener::onSyncModeChanged, &client);
    EXPECT_EQ (journal, "");
    // Four notifications give three records: the second equals the first in all its arguments,
    // while the third differs in client, number and flag.
    ASSERT_EQ (broadcaster.getRecordedCalls().size(), 3u);

    broadcaster.setRecording (false);
    for (const auto& call : broadcaster.getRecordedCalls())
        broadcaster.deliverRecordedCall (call);
    EXPECT_EQ (journal, "aH3k ah5 aM ");
}

TEST (StatBroadcaster, NotificationWithoutARecordFormIsRefusedWhileRecording)
{
    testkit::CheckLog checks;
    std::string journal;
    Track track;
    Broadcaster broadcaster (&track);
    JournalListener a (journal, 'a', &broadcaster);

    broadcaster.setRecording (true);
    // The string argument can't be recorded, so this notification is lost: neither delivered nor
    // stored, with one message as its only trace. The same call works once recording is off.
    broadcaster.notifyToListeners (&ITrackListener::onRenamed, std::string ("intro"));
    EXPECT_EQ (journal, "");
    EXPECT_TRUE (broadcaster.getRecordedCalls().empty());
    EXPECT_EQ (checks.count ("StatBroadcaster - notifyToListeners"), 1);

    broadcaster.setRecording (false);
    broadcaster.notifyToListeners (&ITrackListener::onRenamed, std::string ("intro"));
    EXPECT_EQ (journal, "anintro ");
}

TEST (StatBroadcaster, DeadListenerIsDroppedAndTheListenersAfterItAreStillCalled)
{
    testkit::CheckLog checks;
    std::string journal;
    Track track;
    Broadcaster broadcaster (&track);
    JournalListener a (journal, 'a'), dead (journal, 'x'), c (journal, 'c');
    broadcaster.addListener (&a);
    broadcaster.addListener (&dead);
    broadcaster.addListener (&c);
    // The object itself still exists; only the word that the liveness check reads is damaged.
    testkit::damageLivenessWord (&dead);

    broadcaster.notifyToListeners (&ITrackListener::onChanged);
    // The "cc " is listener c receiving the event c, which shows that the loop went on past the
    // dead entry.
    EXPECT_EQ (journal, "ac cc ");
    EXPECT_EQ (broadcaster.getNumListeners(), 2);
    EXPECT_EQ (checks.count ("StatBroadcaster - notifyToListeners"), 1);

    broadcaster.notifyToListeners (&ITrackListener::onChanged);
    // The count stays at 1 because the dead listener was removed in the first round and isn't met
    // again.
    EXPECT_EQ (checks.count ("StatBroadcaster - notifyToListeners"), 1);
}

TEST (StatBroadcaster, DeadOwnerStateDeliversNothingAndKeepsTheListeners)
{
    testkit::CheckLog checks;
    std::string journal;
    Track track;
    Broadcaster broadcaster (&track);
    JournalListener a (journal, 'a', &broadcaster);
    testkit::damageLivenessWord (&track);

    broadcaster.notifyToListeners (&ITrackListener::onChanged);
    EXPECT_EQ (journal, "");
    // A dead owner says nothing about the listeners, so they stay registered, unlike a dead
    // listener.
    EXPECT_EQ (broadcaster.getNumListeners(), 1);
    EXPECT_EQ (checks.count ("StatBroadcaster - notifyToListeners"), 1);
}

TEST (StatBroadcaster, ListenerThatRemovesItselfIsNeverCalledAfterwards)
{
    std::string journal;
    Track track;
    Broadcaster broadcaster (&track);
    JournalListener a (journal, 'a', &broadcaster);
    {
        JournalListener shortLived (journal, 's', &broadcaster);
        // The short-lived listener hears this one and removes itself when the scope ends, so the
        // next notification reaches only a.
        broadcaster.notifyToListeners (&ITrackListener::onChanged);
    }
    broadcaster.notifyToListeners (&ITrackListener::onChanged);
    EXPECT_EQ (journal, "ac sc ac ");
}

TEST (StatBroadcaster, DeadListenerOrOwnerIsRefusedAndReported)
{
    testkit::CheckLog checks;
    std::string journal;
    Track track;
    JournalListener dead (journal, 'x');
    testkit::damageLivenessWord (&dead);

    Broadcaster broadcaster (&track);
    broadcaster.addListener (&dead);
    broadcaster.addListener (nullptr);
    EXPECT_EQ (broadcaster.getNumListeners(), 0);
    // Null and dead listeners are refused alike, with one message each.
    EXPECT_EQ (checks.count ("StatBroadcaster - addListener"), 2);

    Track deadTrack;
    testkit::damageLivenessWord (&deadTrack);
    // The constructor reports the dead owner but still completes, so the object exists afterwards.
    Broadcaster orphan (&deadTrack);
    EXPECT_TRUE (checks.contains ("StatBroadcaster - StatBroadcaster"));
}

// A unit that learns about a change on the audio thread tells its listeners
// on the message thread through its callbacker.
TEST (StatBroadcaster, ChangeRaisedOnTheAudioThreadReachesListenersOnTheMessageThread)
{
    struct SamplerUnit : public Track
    {
        explicit SamplerUnit (AudioThreadCallbacker* c) : callbacker (c) {}

        void onSyncModeChanged()
        {
            struct onSyncModeChangedTask : public AudioThreadCallbackTask
            {
                explicit onSyncModeChangedTask (Broadcaster* b) : broadcaster (b) {}
                void execute() override
                {
                    // Time passes between the block and the delivery, so the task confirms the
                    // broadcaster just before using it.
                    if (ExistenceConfirmable::confirm (broadcaster))
                        broadcaster->notifyToListeners (&ITrackListener::onSyncModeChanged, nullptr);
                }
                Broadcaster* broadcaster;
            };

            // Off the audio thread the lambda notifies at once. On it, a task carrying the
            // broadcaster's address goes into the callbacker's buffer.
            AudioThreadCallbacker::notifyOrPost<onSyncModeChangedTask> (
                callbacker, [this] { broadcaster.notifyToListeners (&ITrackListener::onSyncModeChanged, nullptr); },
                &broadcaster);
        }

        AudioThreadCallbacker* callbacker;
        // Passing this is possible here because the Track base is fully built before any member is
        // initialised.
        Broadcaster broadcaster { this };
    };

    std::string journal;
    AudioThreadCallbacker callbacker (1024);
    SamplerUnit unit (&callbacker);
    JournalListener a (journal, 'a', &unit.broadcaster);

    unit.onSyncModeChanged(); // off the audio thread: at once
    EXPECT_EQ (journal, "am ");

    {
        testkit::SimulatedAudioThread audio;
        audio.renderBlock ([&] (int) { unit.onSyncModeChanged(); });
    }
    // The block is over, but its notification still sits in the buffer; it arrives when the
    // message loop below runs the callbacker's timer.
    EXPECT_EQ (journal, "am ");
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return journal == "am am "; }));
}
