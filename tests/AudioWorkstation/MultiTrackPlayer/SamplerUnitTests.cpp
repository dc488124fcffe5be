/*
 * Drives the multi-track sampler block by block on a simulated audio thread and checks what comes
 * out: samples on the six outputs, playback state, reference counts and listener calls. The
 * fixture's tests share one path: a generated tone is written to a file, loaded into a slot,
 * waited for until it is buffered, launched, and then measured by its peak over a range of
 * samples. Commands are given between blocks and the tests render at least one block before they
 * read the resulting sound or play state. The last two tests build their own rigs and compare
 * samples by bit pattern, because an ordinary comparison takes -0.0 and +0.0 for equal.
 */
#include "SamplerTestRig.h"

#include "support/CheckLog.h"
#include "support/LivenessDamage.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <chrono>
#include <functional>
#include <thread>

using namespace vqxfrm;
using namespace samplertest;

namespace
{
// At 44.1 kHz 256 samples last about 5.8 ms, so the 2 ms and 3 ms fades measured below begin and
// end within a single block and leave a settled tail to check.
constexpr int kBlock = 256;

// Largest magnitude in the half-open range from `from` to `to`, and 0 when the range is empty. The
// rig's buffer is created with room for 8192 samples, so callers pass the length of the block just
// rendered as the upper bound rather than the buffer's size.
float peak (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    float p = 0.0f;
    for (int i = from; i < to; ++i)
        p = std::max (p, std::abs (buffer.getSample (channel, i)));
    return p;
}

// At 441 Hz one period is exactly 100 samples, so a block of 256 holds two whole periods and its
// peak is the full 0.5 wherever the block starts; the checks against 0.4 rest on that. A length
// that is a multiple of 100, such as 44100, also loops without a jump in the waveform.
std::vector<float> tone (int length)
{
    std::vector<float> signal (static_cast<std::size_t> (length), 0.0f);
    for (int i = 0; i < length; ++i)
        signal[std::size_t (i)] = 0.5f * float (std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * i / kRate));
    return signal;
}

// A sampler whose tracks have no master: launches start at once.
class SamplerUnit : public ::testing::Test
{
protected:

    // Writes the signal to a file, describes it as an unsynced clip with a grid of four beats at
    // 120 bpm, and renders one block after the load so the track has had a chance to take it up.
    // The returned pointer is the test's own reference, which lets a test read the clip's fields
    // and count who else holds it. Tests with several clips pass different names, since the
    // default would give them all the same path in the folder.
    ClipInfoPtr loadInto (int trackIndex, const std::vector<float>& signal, std::int32_t mode, const char* name = "c.wav")
    {
        auto clip = makeClip (writeClipFile (folder, name, signal), mode, 120.0, 4, false);
        rig.track (trackIndex).loadClip (clip.get(), 0);
        rig.render (kBlock);
        return clip;
    }

    // Renders blocks until `done` holds (asked before each block), for at
    // most 30 s: buffering runs on its own thread, and on a busy machine a
    // clip may wait any number of blocks for its frames.
    template <typename Done>
    bool renderUntil (Done&& done)
    {
        // The deadline uses the steady clock, so a change of the system time can neither cut the
        // wait short nor stretch it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (! done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            rig.render (kBlock);
            // The pause gives the buffering thread time to run; without it this loop would render
            // blocks as fast as it can and compete with the very work it waits for.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    // True when one unbroken buffered range covers the clip from its first frame to its last. The
    // length must be above zero as well, because an empty range from 0 to 0 would be covered by
    // anything buffered at the start.
    bool wholeClipBuffered (int trackIndex)
    {
        auto* source = rig.track (trackIndex).getSlotManager().getMultiSlotSource();
        juce::SparseSet<int> ranges;
        source->getBufferedRanges (ranges);
        return source->getLength() > 0 && ranges.containsRange ({ 0, source->getLength() });
    }

    // Launches once the clip is buffered whole and renders until it sounds
    // at full level. A clip launched earlier may miss frames (around a loop's
    // start the interpolation reads its tail), and the block after a miss
    // starts again from silence, which would cut short a fade a test then
    // measures.
    void launch (int trackIndex)
    {
        // The wait for buffering pumps messages and renders no blocks; rendering starts only after
        // the launch below.
        EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return wholeClipBuffered (trackIndex); }, 30000))
            << "track " << trackIndex << " was not buffered";
        rig.track (trackIndex).launchClip (1.0f, -1, true, 0);
        // The count is raised before each block and tested first, so at least four blocks are
        // rendered before the level counts. Channel 2 is the left side of the first master pair,
        // so this helper suits a track still routed there with the volume up.
        int blocks = 0;
        EXPECT_TRUE (renderUntil ([&] { return blocks++ >= 4 && peak (rig.buffer, 2, 0, kBlock) > 0.4f; }))
            << "track " << trackIndex << " did not start";
    }

    // Members are destroyed in reverse order, so the rig and whatever it still reads from the clip
    // files go before the folder does. Swapping the two declarations would remove the folder under
    // a live rig.
    testkit::TemporaryFolder folder;
    SamplerRig rig { false };
};

// One listener call as a value, so that a whole sequence can be compared with a single equality
// check. The comparison covers the thread flag too: a call with the right name and slot but made
// off the message thread counts as different.
struct SeenCall
{
    std::string name;
    int slot;
    bool onMessageThread;
    bool operator== (const SeenCall&) const = default;
};

// Lets a failed comparison print readable calls, for example onGainChanged(0). The thread flag is
// left out, so two lists that print alike and still differ do so in that flag.
std::ostream& operator<< (std::ostream& os, const SeenCall& call)
{
    return os << call.name << "(" << call.slot << ")";
}

// Turns each notification into a SeenCall in order of arrival. Callbacks without a slot argument
// are recorded with 0, which there is only a filler, while the others keep the slot they were
// given, including the -1 that some tests pass in place of a slot. The list has no lock, so calls
// have to arrive on the thread that reads it.
class RecordingListener : public IMultiTrackPlayerStatListener
{
public:
    void onLaunchStateChanged (IClipTrackPlayer*) override { seen ("onLaunchStateChanged", 0); }
    void onActiveSlotChanged (IClipTrackPlayer*) override { seen ("onActiveSlotChanged", 0); }
    void onMonitorCueChanged (IClipTrackPlayer*) override { seen ("onMonitorCueChanged", 0); }
    void onMasterOutRoutingChanged (IClipTrackPlayer*) override { seen ("onMasterOutRoutingChanged", 0); }
    void onClipLaunched (IClipTrackPlayer*) override { seen ("onClipLaunched", 0); }
    void onLoadedAudioClipChanged (IClipTrackPlayer*, int s) override { seen ("onLoadedAudioClipChanged", s); }
    void onMuteStateChanged (IClipTrackPlayer*, int s) override { seen ("onMuteStateChanged", s); }
    void onMasterTempoChanged (IClipTrackPlayer*, int s) override { seen ("onMasterTempoChanged", s); }
    void onPlayModeChanged (IClipTrackPlayer*, int s) override { seen ("onPlayModeChanged", s); }
    void onSyncStateChanged (IClipTrackPlayer*, int s) override { seen ("onSyncStateChanged", s); }
    void onBeatGridChanged (IClipTrackPlayer*, int s) override { seen ("onBeatGridChanged", s); }
    void onStartPositionChanged (IClipTrackPlayer*, int s) override { seen ("onStartPositionChanged", s); }
    void onColorChanged (IClipTrackPlayer*, int s) override { seen ("onColorChanged", s); }
    void onGainChanged (IClipTrackPlayer*, int s) override { seen ("onGainChanged", s); }

    void seen (const char* name, int slot)
    {
        // Asks for the message manager without creating one, so that recording a call cannot
        // itself bring a message thread into being; with no manager the flag is simply false.
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        calls.push_back ({ name, slot, manager != nullptr && manager->isThisTheMessageThread() });
    }

    std::vector<SeenCall> calls;
};
} // namespace

// Pins the limits of the configuration. A slot count is held between 1 and 128, both by the config
// and by the slot manager on its own, so 0 gives 1 and 200 gives 128. A quantize step is numerator
// over denominator in beats: 1/2 gives 0.5 and 4/1 gives 4. A denominator of 0 falls back to one
// beat instead of dividing, and a disabled policy gives 0 whatever its fraction.
TEST (SamplerConfig, SlotCountsAndQuantizeSteps)
{
    MultiTrackPlayerConfig config;
    const std::pair<int, int> slotCases[] = { { 0, 1 }, { 1, 1 }, { 4, 4 }, { 128, 128 }, { 200, 128 }, { 500, 128 } };
    for (const auto& [asked, got] : slotCases)
    {
        config.numSlots = asked;
        EXPECT_EQ (config.getClampedSlotCount(), got) << asked;
        EXPECT_EQ (ClipSlotManager (asked).getSlotCount(), got) << asked;
    }

    struct Case
    {
        bool enabled;
        unsigned short numerator, denominator;
        double beats;
    };
    const Case cases[] = { { false, 1, 2, 0.0 }, { true, 3, 0, 1.0 }, { true, 1, 2, 0.5 }, { true, 4, 1, 4.0 } };
    for (const auto& c : cases)
    {
        ClipQuantizePolicy policy;
        policy.enabled = c.enabled;
        policy.quantize = { c.numerator, c.denominator };
        EXPECT_DOUBLE_EQ (policy.getQuantizeBeats(), c.beats);
    }

    // Published whole: every field survives the 64-bit word.
    for (const int tolerance : { 0, 10, -7, 500000, -(1 << 29) })
    {
        ClipQuantizePolicy policy;
        // Parity varies the enabled bit along with the tolerance: -7 is the one odd value, so it
        // is packed with the policy disabled and the others with it enabled. The negative
        // tolerances show that the sign survives as well, down to -(1 << 29), which takes 30 bits
        // to hold.
        policy.enabled = tolerance % 2 == 0;
        policy.quantize = { 3, 16 };
        policy.tolerance = tolerance;
        policy.flag = true;
        EXPECT_EQ (AtomicClipQuantizePolicy::unpack (AtomicClipQuantizePolicy::pack (policy)), policy) << tolerance;
    }
}

// Fixes the channel layout the other tests index by: cue on 0 and 1, the first master pair on 2
// and 3, the second on 4 and 5. An index outside the two pairs gives -1 for both channels, and a
// track index one past the last gives null. Master volume is held between 0 and 10, and the point
// where it counts as on lies between 0.0117 and 0.0118.
TEST_F (SamplerUnit, GraphHasItsNodesConnectionsAndChannelNumbers)
{
    EXPECT_EQ (rig.unit->getNumGraphNodes(), 20);
    EXPECT_EQ (rig.unit->getNumGraphConnections(), 102);
    EXPECT_EQ (rig.unit->getNumClipTracks(), 16);
    EXPECT_EQ (rig.unit->getNumMasterOuts(), 2);
    EXPECT_EQ (rig.unit->getMasterOutChannelIndex (0), std::make_pair (2, 3));
    EXPECT_EQ (rig.unit->getMasterOutChannelIndex (1), std::make_pair (4, 5));
    testkit::CheckLog checks;
    EXPECT_EQ (rig.unit->getMasterOutChannelIndex (2), std::make_pair (-1, -1));
    EXPECT_EQ (rig.unit->getMasterOutChannelIndex (-1), std::make_pair (-1, -1));
    EXPECT_EQ (rig.unit->getMonitorCueChannelIndex(), std::make_pair (0, 1));
    EXPECT_EQ (rig.unit->getClipTrackPlayer (16), nullptr);
    EXPECT_EQ (rig.unit->indexOfClipTrackPlayer (rig.unit->getClipTrackPlayer (5)), 5);

    rig.unit->setMasterVolume (-3.0f);
    EXPECT_EQ (rig.unit->getMasterVolume(), 0.0f);
    rig.unit->setMasterVolume (12.0f);
    EXPECT_EQ (rig.unit->getMasterVolume(), 10.0f);
    rig.unit->setMasterVolume (0.0117f);
    EXPECT_FALSE (rig.unit->isMasterVolumeOn());
    rig.unit->setMasterVolume (0.0118f);
    EXPECT_TRUE (rig.unit->isMasterVolumeOn());
}

// Follows one looping track from the first master pair to the second and then onto the cue pair. A
// fade of 2 ms is 88.2 samples at 44.1 kHz, so from sample 89 on the pair being left must be
// exactly zero, not merely quiet.
TEST_F (SamplerUnit, RoutingMovesATrackBetweenPairsWithTwoMillisecondFades)
{
    loadInto (0, tone (4 * 44100), kClipPlayModeLoop);
    launch (0);

    // This is a reference to the rig's own output buffer, so the later calls to render refresh it
    // without a new assignment.
    auto& out = rig.render (kBlock);
    EXPECT_GT (peak (out, 2, 0, kBlock), 0.4f);
    EXPECT_GT (peak (out, 3, 0, kBlock), 0.4f);
    for (const int silent : { 0, 1, 4, 5 })
        EXPECT_EQ (peak (out, silent, 0, kBlock), 0.0f) << silent;

    // The return value tells whether the routing changed, so asking for the same pair again gives
    // false.
    EXPECT_TRUE (rig.track (0).setMasterOutRouting (1));
    EXPECT_FALSE (rig.track (0).setMasterOutRouting (1));
    rig.render (kBlock);
    EXPECT_GT (peak (out, 2, 0, 40), 0.05f); // still fading out
    EXPECT_EQ (peak (out, 2, 89, kBlock), 0.0f);
    EXPECT_EQ (peak (out, 3, 89, kBlock), 0.0f);
    EXPECT_GT (peak (out, 4, 89, kBlock), 0.4f);
    EXPECT_LT (std::abs (out.getSample (4, 0)), 0.02f); // fading in from silence

    // The cue is added to the routing, not put in its place: channels 0 and 4 both sound
    // afterwards. Two blocks are rendered so that the one measured lies past the cue's fade-in.
    rig.track (0).enableCueMonitor (true);
    rig.render (kBlock);
    rig.render (kBlock);
    EXPECT_GT (peak (out, 0, 0, kBlock), 0.4f);
    EXPECT_GT (peak (out, 4, 0, kBlock), 0.4f);

    // With the master volume at 0 both master pairs go silent once the ramp has run, while the cue
    // pair keeps its level; the cue signal therefore does not pass through the master volume.
    rig.unit->setMasterVolume (0.0f);
    rig.render (kBlock);
    for (const int channel : { 2, 3, 4, 5 })
        EXPECT_EQ (peak (out, channel, 89, kBlock), 0.0f) << channel;
    EXPECT_GT (peak (out, 0, 89, kBlock), 0.4f);
    EXPECT_GT (peak (out, 1, 89, kBlock), 0.4f);
}

// Muting fades instead of cutting: 3 ms is 132.3 samples, so the first 60 still carry sound and
// everything from sample 133 on is exactly zero. The second identical mute changes nothing and
// must not be announced again.
TEST_F (SamplerUnit, MuteFadesWithinThreeMillisecondsAndNotifiesOnce)
{
    RecordingListener listener;
    rig.track (0).addListener (&listener);
    loadInto (0, tone (4 * 44100), kClipPlayModeLoop);
    launch (0);
    rig.unit->setMasterVolume (1.0f);
    // Delivers what the load and the launch still have to announce before the list is cleared; a
    // late notice would otherwise turn up among the calls expected from the mute.
    testkit::pumpMessages (40);
    listener.calls.clear();

    rig.track (0).mute (true, -1);
    rig.track (0).mute (true, -1);
    auto& out = rig.render (kBlock);
    EXPECT_GT (peak (out, 2, 0, 60), 0.05f);
    EXPECT_EQ (peak (out, 2, 133, kBlock), 0.0f);
    EXPECT_EQ (listener.calls, (std::vector<SeenCall> { { "onMuteStateChanged", -1, true } }));

    rig.track (0).mute (false, -1);
    rig.track (0).setTrackGain (4.0f);
    rig.track (0).setGain (3.0f, 0);
    // Track gain and clip gain multiply and the product is limited to 10: 4 times 3 would be 12.
    EXPECT_FLOAT_EQ (rig.track (0).getOutputGainTarget(), 10.0f);
    // The listener is a local and dies when the test body ends, before the fixture's rig does, so
    // it has to be taken off the track here.
    rig.track (0).removeListener (&listener);
}

// A start position of 250 ms is frame 11025 at 44.1 kHz, so after the first block the position
// lies between that and one block further on. The lower bound is inclusive because the clip is
// launched without waiting for its buffer and may not have moved yet. When the clip ends it
// rewinds to frame 0, not to its start position.
TEST_F (SamplerUnit, OneShotStartsAtItsStartPositionAndRewindsAtItsEnd)
{
    const auto signal = tone (44100);
    auto clip = loadInto (0, signal, 0);
    rig.track (0).setStartPosition (250.0, -1);
    rig.render (kBlock);
    EXPECT_DOUBLE_EQ (clip->asAudioClipInfo()->startPositionMs.load(), 250.0);

    rig.track (0).launchClip (1.0f, -1, true, 0);
    rig.render (kBlock);
    auto& state = rig.track (0).getClipPlayer().getState();
    EXPECT_GE (state.playingPos.load(), 11025);
    EXPECT_LE (state.playingPos.load(), 11025 + kBlock);

    EXPECT_TRUE (renderUntil ([&] { return ! state.playing.load(); }));
    EXPECT_EQ (state.playingPos.load(), 0);

    // A negative start position is stored as 0.
    testkit::CheckLog checks;
    rig.track (0).setStartPosition (-5.0, 0);
    rig.render (kBlock);
    EXPECT_DOUBLE_EQ (clip->asAudioClipInfo()->startPositionMs.load(), 0.0);
}

// In this mode reaching the end does not stop the clip: it stays playing on its last frame, 4409
// of 4410, until it is told to stop. The 40 further blocks are 10240 samples, more than twice the
// clip's length, so a clip that wrapped round or stopped by itself would be noticed.
TEST_F (SamplerUnit, StopOnRequestOneShotHoldsItsEndUntilStopped)
{
    loadInto (0, tone (4410), kClipPlayModeStopOnRequest);
    rig.track (0).launchClip (1.0f, -1, true, 0);
    auto& state = rig.track (0).getClipPlayer().getState();
    // Render until the clip has reached its end, then on for as long again.
    renderUntil ([&] { return state.playingPos.load() >= 4409; });
    for (int i = 0; i < 40; ++i)
        rig.render (kBlock);
    EXPECT_TRUE (state.playing.load());
    EXPECT_EQ (state.playingPos.load(), 4409);

    rig.track (0).stopClip (false, false);
    rig.render (kBlock);
    rig.render (kBlock);
    EXPECT_FALSE (state.playing.load());
}

// Loading into a slot that is sounding is put off until the old clip has faded. Only one load can
// be pending, so a further one takes its place and the clip in between is never installed. Counts
// of 1 at the end show that the track has released both the faded clip and the replaced one.
TEST_F (SamplerUnit, LoadIntoThePlayingSlotWaitsForTheFadeOut)
{
    auto first = loadInto (0, tone (4 * 44100), kClipPlayModeLoop, "a.wav");
    launch (0);
    auto second = makeClip (writeClipFile (folder, "b.wav", tone (44100)), 0, 120.0, 4, false);
    auto third = makeClip (writeClipFile (folder, "c.wav", tone (22050)), 0, 120.0, 4, false);

    rig.track (0).loadClip (second.get(), 0);
    rig.track (0).loadClip (third.get(), 0); // replaces the pending load
    auto& out = rig.render (kBlock);
    EXPECT_GT (peak (out, 2, 0, 20), 0.05f);   // the old clip fades out ...
    EXPECT_EQ (peak (out, 2, 60, kBlock), 0.0f); // ... within its fade
    rig.render (kBlock);

    ClipSlotState slot;
    rig.track (0).getSlotState (0, slot);
    EXPECT_EQ (slot.clip.get(), third.get());
    slot.clip.reset();
    EXPECT_EQ (second->getReferenceCount(), 1); // only the test holds the replaced pending clip
    EXPECT_EQ (first->getReferenceCount(), 1);
}

// A loop keeps the clock running and a one-shot does not, so the clock stops although track 1 is
// still sounding. The stop shows in two steps: the clip is no longer playing after one block, and
// the clock is checked after another. The one-shot lasts 88200 samples, about 344 blocks, so it is
// far from its natural end when it is checked.
TEST_F (SamplerUnit, ClockStopsWhenTheLastLoopStops)
{
    loadInto (0, tone (2 * 44100), kClipPlayModeLoop, "loop.wav");
    loadInto (1, tone (2 * 44100), 0, "shot.wav");
    launch (0);
    launch (1);
    auto* clock = rig.unit->getClockGenerator();
    EXPECT_TRUE (clock->isRunning());

    rig.track (0).stopClip (true, false);
    rig.render (kBlock);
    EXPECT_FALSE (rig.track (0).getClipPlayer().getState().playing.load());
    rig.render (kBlock);
    EXPECT_FALSE (clock->isRunning());
    // The one-shot was not stopped by the clock's stop.
    EXPECT_TRUE (rig.track (1).getClipPlayer().getState().playing.load());
}

// Issues one command at a time and compares the full list of calls, which fixes their order, their
// slots and their thread. The same listener is registered with the unit and again with the track,
// yet must be told once per event. The dying listener sits ahead of the dead one in the track's
// list, so the loop over listeners has to step past it and go on.
TEST_F (SamplerUnit, TrackNotificationsReachTheMessageThreadOnceInOrder)
{
    RecordingListener listener;
    RecordingListener dead;
    RecordingListener dying;
    rig.unit->addListener (&listener, true);
    rig.track (3).addListener (&dying);
    rig.track (3).addListener (&listener); // already there: kept once
    rig.track (3).addListener (&dead);
    testkit::damageLivenessWord (&dying); // as if gone without removing itself

    auto& track = rig.track (3);
    const auto file = writeClipFile (folder, "n.wav", tone (44100));
    auto clip = makeClip (file, kClipPlayModeLoop, 120.0, 4, true);

    // Runs one command, renders a block so that changes taken up by the audio thread happen, then
    // waits up to 3 s for at least one new call. The further 20 ms of pumping catch a second or
    // duplicate call, which would otherwise be counted with the next command.
    auto step = [&] (const std::function<void()>& command) {
        const auto before = listener.calls.size();
        command();
        rig.render (kBlock);
        testkit::pumpMessagesUntil ([&] { return listener.calls.size() > before; }, 3000);
        testkit::pumpMessages (20);
    };
    testkit::CheckLog checks;
    step ([&] { track.loadClip (clip.get(), 0); });
    step ([&] { track.setPlayMode (3, 0); });
    step ([&] { track.enableMasterTempo (true, -1); });
    step ([&] { track.setStartPosition (10.0, 0); });
    step ([&] { track.setSyncMode (false, -1); });
    step ([&] { track.setBeatGrid (new FormattedBeatGrid (120.0), 0); });
    step ([&] { track.launchClip (1.0f, -1, true, 0); });
    step ([&] { track.switchClipSlot (0, false, 1.0f); });
    // Mutes from a thread that is not the message thread. The expected entry still has its flag
    // set, so the notice must be handed over to the message thread and not delivered where the
    // command was given.
    step ([&] { std::thread ([&] { track.mute (true, -1); }).join(); });
    step ([&] { track.setGain (0.5f, 0); });
    step ([&] { track.setColor (juce::Colours::red, 0); });
    step ([&] { track.setMasterOutRouting (1); });
    step ([&] { track.enableCueMonitor (true); });

    // Thirteen commands give fourteen calls, because the launch is announced both as a change of
    // state and as a launched clip.
    const std::vector<SeenCall> expected {
        { "onLoadedAudioClipChanged", 0, true }, { "onPlayModeChanged", 0, true },
        { "onMasterTempoChanged", -1, true },    { "onStartPositionChanged", 0, true },
        { "onSyncStateChanged", -1, true },      { "onBeatGridChanged", 0, true },
        { "onLaunchStateChanged", 0, true },     { "onClipLaunched", 0, true },
        { "onActiveSlotChanged", 0, true },      { "onMuteStateChanged", -1, true },
        { "onGainChanged", 0, true },            { "onColorChanged", 0, true },
        { "onMasterOutRoutingChanged", 0, true }, { "onMonitorCueChanged", 0, true },
    };
    EXPECT_EQ (listener.calls, expected);
    EXPECT_EQ (dead.calls, expected); // the listener behind the dead one is still told
    EXPECT_TRUE (dying.calls.empty());

    rig.unit->removeListener (&listener);
    track.removeListener (&dead);
}

// A track with nothing playing gives, block after block, the silence its
// output ramp makes of the player's cleared frames: +0.0, whatever the
// settled gain (a negative track gain on an empty slot makes the target
// -0.0, which the ramp writes as +0.0 too), over whatever the buffer held.
TEST (SamplerStillTrack, GivesTheSilenceOfItsSettledGainBitForBit)
{
    const float trackGains[] = { 1.0f, 0.0f, -0.0f, -1.0f, 4.0f };
    for (const bool withClip : { false, true })
        for (const float gain : trackGains)
        {
            SCOPED_TRACE (testing::Message() << "track gain " << gain << (withClip ? ", clip loaded" : ", empty"));
            testkit::TemporaryFolder folder;
            SamplerRig rig { false };
            auto& track = rig.track (0);
            if (withClip)
            {
                auto clip = makeClip (writeClipFile (folder, "c.wav", tone (4410)), kClipPlayModeLoop, 120.0, 4, false);
                track.loadClip (clip.get(), 0);
            }
            track.setTrackGain (gain);
            // Eight blocks are 2048 samples, about 46 ms, which leaves the gain ramp time to
            // settle before anything is compared.
            for (int i = 0; i < 8; ++i)
                rig.render (kBlock);

            juce::AudioBuffer<float> out (2, kBlock);
            for (int block = 0; block < 4; ++block)
            {
                // The buffer is filled with 0.25 before each block, so a track that left its
                // output untouched, or added to it, would fail the check.
                for (int channel = 0; channel < 2; ++channel)
                    juce::FloatVectorOperations::fill (out.getWritePointer (channel), 0.25f, kBlock);
                // Calls the track directly on a stereo buffer of its own, past the unit's graph
                // and its master volume, but still on the simulated audio thread.
                rig.audio.renderBlock ([&] (int) { track.processBlock (out, rig.midi); });
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < kBlock; ++i)
                        ASSERT_EQ (std::bit_cast<std::uint32_t> (out.getSample (channel, i)), 0u)
                            << "block " << block << " channel " << channel << " sample " << i;
            }
        }
}

// Two samplers take the same commands before the same blocks, one giving a
// block at rest its silence without rendering its graph and one rendering
// every block, and give the same samples on all six outputs bit for bit: at
// rest from the start, after a one-shot rings out, with a gain, routing,
// cue or master volume moved while nothing plays (their ramps run over
// silence and must not be skipped) and with a clip launched after the rest,
// whose first blocks show any state the skip left behind.
TEST (SamplerAtRest, SkippedBlocksGiveTheRenderedSilenceBitForBit)
{
    using Change = std::function<void (SamplerRig&)>;
    // One scenario for the pair of samplers. The change is applied once, just before the first
    // block of the rest, and the launch after the rest is the same for all of them.
    struct Case
    {
        const char* name;
        int blockSize;
        Change duringRest;
        bool ringsOutFirst; // a short one-shot plays into the rest
    };
    const Change nothing = [] (SamplerRig&) {};
    const Case cases[] = {
        { "at rest", kBlock, nothing, false },
        { "at rest, odd blocks", 100, nothing, false },
        { "one-shot ringing out", kBlock, nothing, true },
        { "master volume moved", kBlock, [] (SamplerRig& r) { r.unit->setMasterVolume (0.3f); }, true },
        { "track gain moved", kBlock, [] (SamplerRig& r) { r.track (0).setTrackGain (0.5f); }, false },
        { "routed to the second pair", kBlock, [] (SamplerRig& r) { r.track (0).setMasterOutRouting (1); }, true },
        { "cue monitor on", 100, [] (SamplerRig& r) { r.track (0).enableCueMonitor (true); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::TemporaryFolder folder;
        const auto file = writeClipFile (folder, "c.wav", tone (4410));
        // The two rigs differ in a single setting. The second never skips, so its output is the
        // reference and its count of skipped blocks must still be 0 at the end.
        SamplerRig skipping { false }, rendering { false };
        rendering.unit->skipBlocksAtRest (false);
        SamplerRig* const rigs[2] = { &skipping, &rendering };
        std::vector<ClipInfoPtr> clips;
        for (auto* r : rigs)
        {
            clips.push_back (makeClip (file, 0, 120.0, 4, false));
            r->track (0).loadClip (clips.back().get(), 0);
            r->render (c.blockSize);
        }
        // Both clips have to be buffered whole before the first launch. Buffering runs on its own
        // thread, so otherwise one rig could miss frames that the other had, and the outputs would
        // differ for a reason unrelated to skipping.
        for (auto* r : rigs)
            ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
                auto* source = r->track (0).getSlotManager().getMultiSlotSource();
                juce::SparseSet<int> ranges;
                source->getBufferedRanges (ranges);
                return source->getLength() > 0 && ranges.containsRange ({ 0, source->getLength() });
            }, 30000));

        int block = 0;
        float loudest = 0.0f;
        // Gives both rigs the same command before the same block and compares all the outputs
        // after each one. A failed ASSERT returns from this lambda only, so the test body goes on
        // with its next step.
        auto renderBoth = [&] (int count, const Change& before) {
            for (int i = 0; i < count; ++i, ++block)
            {
                for (auto* r : rigs)
                {
                    if (i == 0)
                        before (*r);
                    r->render (c.blockSize);
                }
                for (int channel = 0; channel < kOutputs; ++channel)
                    for (int s = 0; s < c.blockSize; ++s)
                        ASSERT_EQ (std::bit_cast<std::uint32_t> (skipping.buffer.getSample (channel, s)),
                                   std::bit_cast<std::uint32_t> (rendering.buffer.getSample (channel, s)))
                            << "block " << block << " channel " << channel << " sample " << s;
                for (int channel = 0; channel < kOutputs; ++channel)
                    loudest = std::max (loudest, peak (skipping.buffer, channel, 0, c.blockSize));
            }
        };
        const Change launch = [] (SamplerRig& r) { r.track (0).launchClip (1.0f, -1, true, 0); };
        if (c.ringsOutFirst)
            renderBoth (60, launch);
        // Read after the ring-out, so that the count has to grow during the rest itself and blocks
        // skipped earlier cannot satisfy the check.
        const auto skippedBefore = skipping.unit->getNumBlocksSkippedAtRest();
        renderBoth (40, c.duringRest);
        EXPECT_GT (skipping.unit->getNumBlocksSkippedAtRest(), skippedBefore);
        // Cleared so that the level below can only come from the second launch. The threshold is
        // low because some cases have turned the master volume to 0.3 or the track gain to 0.5,
        // and all six channels are searched because one case routes the track to the second pair.
        loudest = 0.0f;
        renderBoth (60, launch);
        EXPECT_GT (loudest, 0.05f) << "the launch after the rest was not heard";
        EXPECT_EQ (rendering.unit->getNumBlocksSkippedAtRest(), 0);
    }
}
