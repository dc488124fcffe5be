// Key sync between two decks: the key a following deck aims at and the
// shift it asks for, heard on rendered audio; refused by decks without the
// pitch shifter; the slave's choice of behaviour and state; the master's
// priorities; the loader's key tasks; and all of it on the audio thread
// without allocating.
#include "DeckTestRig.h"
#include "KeySyncTestManager.h"

#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/LoadParam.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnitSourceLoader.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/KeyWheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using decktest::DeckRig;
using decktest::KeySyncTestManager;
using vqxfrm::DjPlayerUnit;
using vqxfrm::IKeySyncSlave;
using vqxfrm::KeyWheel;

constexpr double kKeySyncRate = 44100.0;

std::uint16_t keyOf (const char* name)
{
    std::uint16_t code = 0;
    EXPECT_TRUE (KeyWheel::parse (name, code)) << name;
    return code;
}

vqxfrm::DjPlayerConfig keyShiftConfig (bool pitchShifter)
{
    vqxfrm::DjPlayerConfig config;
    config.pitchShiftStretcher = pitchShifter;
    return config;
}

// Loads through the deck's track loader a track analysed as being in `key`.
void loadKeyed (DeckRig& rig, int index, const std::string& path, const char* key, bool keySync = false)
{
    vqxfrm::DjPlayerAudioSourceInfoPtr info (new vqxfrm::DjPlayerAudioSourceInfo());
    info->location = juce::String::fromUTF8 (path.c_str());
    info->tempo = 120.0f;
    info->key = KeyWheel::toKeyCode (keyOf (key));
    vqxfrm::LoadOption options;
    options.keySync = keySync;
    ASSERT_EQ (static_cast<vqxfrm::IDjPlayerControl&> (rig.deck (index)).load (nullptr, info.get(), &options), 1);
    rig.render (3);
}

IKeySyncSlave& slaveOf (DjPlayerUnit& deck)
{
    return *static_cast<IKeySyncSlave*> (deck);
}

// Sets both decks' keys and the master's shift, takes the slave out of key
// sync and puts it back in (nominated), so that its key sync runs afresh.
void followFromScratch (DeckRig& rig, KeySyncTestManager& manager, const char* masterKey, int masterShift,
                        const char* slaveKey)
{
    auto& master = rig.deck (0);
    auto& slave = rig.deck (1);
    manager.keySyncOn = false;
    manager.step();
    ASSERT_EQ (slaveOf (slave).getKeySyncState(), IKeySyncSlave::kStateOff);

    ASSERT_EQ (master.setOrientedKeyCode (nullptr, KeyWheel::toKeyCode (keyOf (masterKey))), 1);
    ASSERT_EQ (slave.setOrientedKeyCode (nullptr, KeyWheel::toKeyCode (keyOf (slaveKey))), 1);
    slave.resetPlayKey (nullptr);
    if (masterShift != 0)
        master.shiftPlayKeySemitone (nullptr, masterShift);
    else
        master.resetPlayKey (nullptr);
    rig.render (1);

    manager.keySyncOn = true;
    slaveOf (slave).nominateAsKeySyncSlave (true);
    rig.render (1); // the nomination runs on the message thread
    ASSERT_TRUE (slaveOf (slave).isNominated());
    manager.step();
    rig.render (2); // the shift goes by the message thread to the next block
}

double toneFrequency (const std::vector<float>& x, std::size_t from)
{
    return testkit::medianCrossingFrequency (x.data() + from, x.size() - from, kKeySyncRate);
}
} // namespace

TEST (DeckKeySync, TheSlaveAimsAtTheFittingKeyWithTheSmallestShift)
{
    struct Case
    {
        const char* master;
        int masterShift;
        const char* slave;
        const char* target;
        int shift;
    };
    const Case cases[] = {
        { "8A", 0, "11A", "9A", -2 },  // three semitones below: the master's upper neighbour
        { "8A", 0, "5A", "7A", 2 },    // three above: the lower neighbour
        { "8A", 0, "9A", "9A", 0 },    // a neighbour already
        { "8A", 0, "8A", "8A", 0 },
        { "8B", 0, "5A", "8A", -3 },   // modes differ: the relative key, no neighbour choice
        { "8B", 0, "1A", "8A", 1 },    // ... the shift wrapped into the octave
        { "5B", 1, "2B", "12B", -2 },  // the master sounds as 12B
        { "5B", 0, "2B", "4B", 2 },    // ... and as 5B without its shift
    };

    KeySyncTestManager manager;
    DeckRig rig (keyShiftConfig (true));
    loadKeyed (rig, 0, rig.writeSine ("master.wav", 440.0, 4.0), "8A");
    loadKeyed (rig, 1, rig.writeSine ("slave.wav", 440.0, 4.0), "8A");
    manager.wire (rig.deck (0));
    manager.wire (rig.deck (1));
    manager.setMaster (&rig.deck (0));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.master) + "+" + std::to_string (c.masterShift) + " <- " + c.slave);
        followFromScratch (rig, manager, c.master, c.masterShift, c.slave);
        auto& slave = slaveOf (rig.deck (1));
        EXPECT_EQ (slave.getKeySyncState(), IKeySyncSlave::kStateSynced);
        EXPECT_STREQ (KeyWheel::name (slave.getSyncedKeyCode()), c.target);
        EXPECT_EQ (rig.deck (1).refDjPlayerState()->getShiftedPlayKeySemitone(), c.shift);
        EXPECT_EQ (rig.deck (1).refDjPlayerState()->getKeySyncState(), IKeySyncSlave::kStateSynced);
        // Master tempo goes on with the shift, so the tempo stays.
        if (c.shift != 0)
        {
            EXPECT_TRUE (rig.deck (1).refDjPlayerState()->doesMasterTempoEnabled());
        }
    }

    // A later key sync with the same behaviour chosen does not shift again.
    rig.deck (1).resetPlayKey (nullptr);
    manager.step();
    rig.render (2);
    EXPECT_EQ (rig.deck (1).refDjPlayerState()->getShiftedPlayKeySemitone(), 0);
}

TEST (DeckKeySync, TheSlaveToneMovesByTheShiftAndADeckWithoutThePitchShifterRefuses)
{
    // (pitch shifter, expected semitones): master 8A, slave 11A aims at 9A.
    const std::pair<bool, int> decks[] = { { true, -2 }, { false, 0 } };
    for (const auto& [pitchShifter, semitones] : decks)
    {
        SCOPED_TRACE (pitchShifter ? "with the pitch shifter" : "the engine's deck");
        KeySyncTestManager manager;
        DeckRig rig (keyShiftConfig (pitchShifter));
        loadKeyed (rig, 0, rig.writeSine ("master.wav", 440.0, 6.0), "8A");
        loadKeyed (rig, 1, rig.writeSine ("slave.wav", 440.0, 6.0), "11A");
        manager.wire (rig.deck (0));
        manager.wire (rig.deck (1));
        manager.setMaster (&rig.deck (0));
        rig.command ("0 deck1 play\n0 deck2 play\n");

        std::vector<float> master, slave;
        rig.renderEach (20, master, slave);
        slaveOf (rig.deck (1)).nominateAsKeySyncSlave (true);
        rig.renderEach (1, master, slave);
        manager.step();
        const auto shiftedFrom = slave.size();
        rig.renderEach (static_cast<int> (3.0 * kKeySyncRate / rig.blockFrames()), master, slave);

        EXPECT_EQ (slaveOf (rig.deck (1)).getKeySyncState(), IKeySyncSlave::kStateSynced);
        EXPECT_STREQ (KeyWheel::name (slaveOf (rig.deck (1)).getSyncedKeyCode()), "9A");
        EXPECT_EQ (rig.deck (1).refDjPlayerState()->getShiftedPlayKeySemitone(), semitones);

        // Half a second after the shift, the tone sounds moved by it.
        const auto from = shiftedFrom + static_cast<std::size_t> (0.5 * kKeySyncRate);
        const double expected = 440.0 * std::pow (2.0, semitones / 12.0);
        EXPECT_NEAR (testkit::cents (toneFrequency (slave, from), expected), 0.0, 1.0);
        EXPECT_NEAR (testkit::cents (toneFrequency (master, from), 440.0), 0.0, 1.0);
        // Master tempo keeps the time: the slave is as far into its track as the master.
        EXPECT_NEAR (decktest::position (rig.deck (1)), decktest::position (rig.deck (0)), 2 * rig.blockFrames());
    }
}

TEST (DeckKeySync, TheBehaviourAndStateFollowTheManagerAndTheDeck)
{
    KeySyncTestManager manager;
    DeckRig rig (keyShiftConfig (true));
    loadKeyed (rig, 0, rig.writeSine ("master.wav", 440.0, 3.0), "8A");
    loadKeyed (rig, 1, rig.writeSine ("slave.wav", 440.0, 3.0), "none");
    manager.wire (rig.deck (0));
    manager.wire (rig.deck (1));
    manager.setMaster (&rig.deck (0));
    auto& slave = slaveOf (rig.deck (1));

    // A deck without a key is never nominated and stays off.
    EXPECT_FALSE (slave.canRunAsKeySyncSlave());
    slave.nominateAsKeySyncSlave (true);
    rig.render (1);
    EXPECT_FALSE (slave.isNominated());
    EXPECT_TRUE (manager.nominations.empty());
    manager.step();
    EXPECT_EQ (slave.getKeySyncState(), IKeySyncSlave::kStateOff);
    EXPECT_EQ (slave.getSyncedKeyCode(), KeyWheel::kNoKey);

    // With a key but not nominated: on but not possible (0, or 2 waiting).
    ASSERT_EQ (rig.deck (1).setOrientedKeyCode (nullptr, KeyWheel::toKeyCode (keyOf ("5A"))), 1);
    rig.render (1);
    manager.waiting = true;
    manager.step();
    EXPECT_EQ (slave.getKeySyncState(), IKeySyncSlave::kStateWaiting);
    manager.waiting = false;
    manager.step();
    EXPECT_EQ (slave.getKeySyncState(), IKeySyncSlave::kStateUnsyncable);

    // The master head going (or losing its master flag) turns key sync off.
    manager.withHead = false;
    manager.step();
    EXPECT_EQ (slave.getKeySyncState(), IKeySyncSlave::kStateOff);
    manager.withHead = true;

    // The manager deciding: key sync off means off even while nominated;
    // otherwise following or not as it says.
    struct Decision
    {
        bool on, follow, waiting;
        std::int32_t state;
    };
    const Decision decisions[] = {
        { false, true, false, IKeySyncSlave::kStateOff },
        { true, true, false, IKeySyncSlave::kStateSynced },
        { true, false, true, IKeySyncSlave::kStateWaiting },
        { true, false, false, IKeySyncSlave::kStateUnsyncable },
    };
    manager.decides = true;
    for (const auto& d : decisions)
    {
        manager.keySyncOn = d.on;
        manager.follow = d.follow;
        manager.waiting = d.waiting;
        manager.step();
        EXPECT_EQ (slave.getKeySyncState(), d.state) << d.on << d.follow << d.waiting;
        EXPECT_FALSE (slave.isNominated());
    }

    // Two target codes: the one in the deck's own mode; in one mode, the
    // nearer number, the second on a tie. Each run switches through off.
    struct Targets
    {
        const char* first;
        const char* second;
        const char* aimed;
        int shift;
    };
    const Targets lists[] = {
        { "8B", "9A", "9A", 4 },  // 5A: the code in mode A
        { "7A", "9A", "7A", 2 },  // 5A: 7 is nearer than 9
        { "4A", "6A", "6A", -5 }, // a tie: the second (not a neighbour of 8A: kept)
    };
    for (const auto& t : lists)
    {
        SCOPED_TRACE (std::string (t.first) + "," + t.second);
        manager.keySyncOn = false;
        manager.step();
        rig.deck (1).resetPlayKey (nullptr);
        rig.render (1);
        manager.keySyncOn = true;
        manager.follow = true;
        manager.targets = { keyOf (t.first), keyOf (t.second) };
        manager.step();
        rig.render (2);
        EXPECT_STREQ (KeyWheel::name (slave.getSyncedKeyCode()), t.aimed);
        EXPECT_EQ (rig.deck (1).refDjPlayerState()->getShiftedPlayKeySemitone(), t.shift);
    }

    // Two codes in the other mode: the deck cannot run as slave.
    manager.targets = { keyOf ("8B"), keyOf ("9B") };
    EXPECT_FALSE (slave.canRunAsKeySyncSlave());
    EXPECT_GT (manager.syncedKeyChanges, 0);
}

TEST (DeckKeySync, TheMasterPublishesItsKeyAndPriority)
{
    KeySyncTestManager manager;
    DeckRig rig (keyShiftConfig (true));
    manager.wire (rig.deck (0));
    manager.setMaster (&rig.deck (0));
    auto* master = static_cast<vqxfrm::IKeySyncMaster*> (rig.deck (0));
    ASSERT_NE (master, nullptr);

    master->updateKeyHead();
    EXPECT_EQ (master->getPriorityAsKeySyncMaster(), -1); // no track
    EXPECT_FALSE (master->canBeKeySyncMaster());

    loadKeyed (rig, 0, rig.writeSine ("master.wav", 440.0, 3.0), "none");
    master->updateKeyHead();
    EXPECT_EQ (master->getPriorityAsKeySyncMaster(), -1); // no key

    ASSERT_EQ (rig.deck (0).setOrientedKeyCode (nullptr, KeyWheel::toKeyCode (keyOf ("3B"))), 1);
    rig.deck (0).shiftPlayKeySemitone (nullptr, 2);
    rig.render (1);
    const auto* head = master->updateKeyHead();
    EXPECT_EQ (master->getPriorityAsKeySyncMaster(), 0); // paused
    EXPECT_TRUE (head->master);
    EXPECT_TRUE (head->hasSource && head->sourceLoaded);
    EXPECT_STREQ (KeyWheel::name (head->keyCode), "3B");
    EXPECT_EQ (head->keyShift, 2);
    EXPECT_EQ (master->getSubPriorityAsKeySyncMaster(), 0);
    EXPECT_FALSE (master->getSecondFlag());

    rig.command ("0 deck1 play\n");
    rig.render (1);
    rig.deck (0).setPreferredAsKeySyncMaster (true);
    master->updateKeyHead();
    EXPECT_EQ (master->getPriorityAsKeySyncMaster(), 100);
    EXPECT_EQ (master->getSubPriorityAsKeySyncMaster(), 1000);

    // The second flag: the deck's own slave face is nominated.
    manager.wire (rig.deck (1));
    manager.setMaster (&rig.deck (1));
    slaveOf (rig.deck (0)).nominateAsKeySyncSlave (true);
    rig.render (1);
    head = master->updateKeyHead();
    EXPECT_TRUE (master->getSecondFlag());
    EXPECT_FALSE (head->master);
}

TEST (DeckKeySync, TheLoadersKeyTasksNominateAndShiftFromTheAudioThreadWithoutAllocating)
{
    // A listener hears the key sync state change on the message thread.
    struct StateListener : public vqxfrm::IDjPlayerStatListener
    {
        void onKeySyncStateChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState* s) override
        {
            states.push_back (s->getKeySyncState());
        }
        std::vector<std::int32_t> states;
    } listener;

    KeySyncTestManager manager;
    DeckRig rig (keyShiftConfig (true));
    loadKeyed (rig, 0, rig.writeSine ("master.wav", 440.0, 3.0), "8A");
    manager.wire (rig.deck (0));
    manager.wire (rig.deck (1));
    manager.setMaster (&rig.deck (0));
    rig.deck (1).addDjPlayerStatListener (&listener);

    // An instant double's request: key sync on, the source's key shift.
    auto& deck = rig.deck (1);
    vqxfrm::DjPlayerAudioSourceInfoPtr info (new vqxfrm::DjPlayerAudioSourceInfo());
    info->location = juce::String::fromUTF8 (rig.writeSine ("slave.wav", 440.0, 3.0).c_str());
    info->tempo = 120.0f;
    info->key = KeyWheel::toKeyCode (keyOf ("11A"));
    vqxfrm::LoadParam request;
    request.keySync = true;
    request.keyCode = 3;
    // Loaded from the message thread, so that the source goes in, and the
    // prepared tasks run, on the audio thread in a guarded block.
    vqxfrm::SystemThreadIdentifier::clearAudioThreadId();
    ASSERT_EQ (deck.getSourceLoader()->setSourceInfo (info.get(), &deck.getCore(), &request), 1);
    EXPECT_EQ (deck.getSourceLoader()->getReservedKeyShift(), 3);

    auto& renderer = rig.getRenderer();
    auto& runner = rig.getRunner();
    std::vector<float> left (static_cast<std::size_t> (rig.blockFrames())), right (left.size());
    testkit::RealtimeGuard::resetViolations();
    for (int b = 0; b < 12; ++b)
    {
        std::string error;
        ASSERT_TRUE (runner.waitForBuffering (error)) << error;
        {
            vqxfrm::SystemThreadIdentifier::setAudioThreadId();
            testkit::RealtimeGuard guard;
            renderer.renderBlock (left.data(), right.data());
            if (b == 6)
                manager.step(); // the key sync round on the audio thread
        }
        runner.waitForStretchWorkers();
        runner.deliverNotifications();
    }
    if (testkit::RealtimeGuard::isAvailable()) // not under ThreadSanitizer
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }

    // Nominated by the key sync task, then synced: 11A aims at 9A; the key
    // sync's shift (-2) came after the load's own (+3).
    ASSERT_EQ (manager.nominations.size(), 1u);
    EXPECT_TRUE (manager.nominations.front().second);
    EXPECT_EQ (slaveOf (deck).getKeySyncState(), IKeySyncSlave::kStateSynced);
    EXPECT_STREQ (KeyWheel::name (slaveOf (deck).getSyncedKeyCode()), "9A");
    EXPECT_EQ (deck.refDjPlayerState()->getShiftedPlayKeySemitone(), -2);
    EXPECT_EQ (listener.states, std::vector<std::int32_t> ({ IKeySyncSlave::kStateSynced }));
    EXPECT_GT (manager.statChanges, 0); // the load and the key shifts were forwarded
    deck.removeDjPlayerStatListener (&listener);
}

TEST (DeckKeySync, TheKeyWheelNamesAndOrdersTheTwentyFourKeys)
{
    std::vector<int> seen (KeyWheel::kPositions, 0);
    for (int number = 1; number <= 12; ++number)
        for (int mode = 0; mode <= 1; ++mode)
        {
            const auto code = KeyWheel::code (number, mode);
            const int position = KeyWheel::chromaticPosition (code);
            ASSERT_GE (position, 0);
            ++seen[static_cast<std::size_t> (position)];
            EXPECT_EQ (position % 2, mode);
            std::uint16_t parsed = 0;
            ASSERT_TRUE (KeyWheel::parse (KeyWheel::name (code), parsed)) << KeyWheel::name (code);
            EXPECT_EQ (parsed, code);
            // One semitone up is the next pitch on the wheel.
            const auto up = KeyWheel::code (KeyWheel::shiftedNumber (number, 1), mode);
            EXPECT_EQ (KeyWheel::chromaticPosition (up), (position + 2) % KeyWheel::kPositions);
        }
    EXPECT_EQ (seen, std::vector<int> (KeyWheel::kPositions, 1));

    EXPECT_EQ (KeyWheel::chromaticPosition (KeyWheel::kNoKey), -1);
    EXPECT_STREQ (KeyWheel::name (KeyWheel::kNoKey), "");
    EXPECT_EQ (KeyWheel::shiftedNumber (0, 5), 0);
    std::uint16_t code = 0;
    for (const char* bad : { "", "0A", "13B", "8C", "08A", "A", "12", "1AB" })
        EXPECT_FALSE (KeyWheel::parse (bad, code)) << bad;
}
