/*
 * Carries out parsed sampler commands by looking up the command's name in a table of functions and
 * calling the one found. The functions read their operands from fixed places in the command:
 * values[0] is the track, values[1] the slot or the output pair, values[2] the mode or the volume,
 * and text the clip path. Track, slot and pair count from 0 in the command and are printed from 1
 * in messages. A function that fails leaves a bare reason in `error`, and applySamplerCommand puts
 * the script line in front of it.
 */
#include "SamplerCommands.h"

#include "Source/DJSystemFunction/Script/Words/MixCommand.h"
#include "Source/DJSystemFunction/Script/Words/SamplerWords.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/ClipInfo.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/ClipSlotManager.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace vqxfrm
{

namespace
{
int trackOf (const MixCommand& c) { return static_cast<int> (c.values[0]); }
int slotOf (const MixCommand& c) { return static_cast<int> (c.values[1]); }

// Null means `error` is already set, so callers return at once. With values[0] at 2 it asks for
// index 2 and reports a missing track as track 3.
IClipTrackPlayer* trackFor (MultiTrackPlayerUnit& sampler, const MixCommand& c, std::string& error)
{
    auto* track = sampler.getClipTrackPlayer (trackOf (c));
    if (track == nullptr)
        error = "the sampler has no track " + std::to_string (trackOf (c) + 1);
    return track;
}

// Callers test the track first and join the two tests with `||`, so the reason for a missing track
// is not overwritten by one about the slot. With 4 slots, index 3 passes and index 4 is reported
// as slot 5.
bool slotExists (MultiTrackPlayerUnit& sampler, const MixCommand& c, std::string& error)
{
    if (slotOf (c) < sampler.getConfig().getClampedSlotCount())
        return true;
    error = "the sampler's tracks have no slot " + std::to_string (slotOf (c) + 1);
    return false;
}

// The track's loader opens the file on its own; it is opened here first so
// that a file no reader opens fails the script at its line.
bool loadClip (MultiTrackPlayerUnit& sampler, const MixCommand& c, std::string& error)
{
    auto* track = trackFor (sampler, c, error);
    if (track == nullptr || ! slotExists (sampler, c, error))
        return false;
    auto* clip = new AudioClipInfo();
    const ClipInfoPtr held (clip);
    // A relative path is resolved against the working directory; getChildFile takes an absolute
    // one as it stands.
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (c.text.c_str())));
    clip->name = file.getFileNameWithoutExtension();
    clip->location = file.getFullPathName();
    clip->playMode = 0;
    // A clip file carries no beat grid: it plays at its own tempo.
    clip->syncEnabled = false;
    // The result is dropped after the null test, as the track loads the clip again below. The
    // clip's location has to be set before this call.
    if (ClipSlotManager::prepareToLoadClip (clip, static_cast<int> (MultiTrackPlayerUnit::kInitialSampleRate)).get() == nullptr)
    {
        error = "no reader opens " + c.text;
        return false;
    }
    track->loadClip (clip, slotOf (c));
    return true;
}

bool setMode (MultiTrackPlayerUnit& sampler, const MixCommand& c, std::string& error)
{
    auto* track = trackFor (sampler, c, error);
    if (track == nullptr || ! slotExists (sampler, c, error))
        return false;
    if (track->setPlayMode (static_cast<ClipPlayMode> (c.values[2]), slotOf (c)))
        return true;
    error = "the track refused the mode (no clip in the slot)";
    return false;
}

// A command that only tells its track something.
template <void (*tell) (IClipTrackPlayer&, const MixCommand&)>
bool onTrack (MultiTrackPlayerUnit& sampler, const MixCommand& c, std::string& error)
{
    // `tell` returns nothing, so a missing track is the one way these commands fail. As `tell` is
    // a template argument, each instance keeps the plain signature that the table needs.
    auto* track = trackFor (sampler, c, error);
    if (track == nullptr)
        return false;
    tell (*track, c);
    return true;
}

void launch (IClipTrackPlayer& track, const MixCommand&) { track.launchClip (1.0f, -1, false, 0); }
void stop (IClipTrackPlayer& track, const MixCommand&) { track.stopClip (false, false); }
void forceStop (IClipTrackPlayer& track, const MixCommand&) { track.stopClip (true, false); }
void cue (IClipTrackPlayer& track, const MixCommand& c) { track.enableCueMonitor (c.switchValue != 0); }

bool switchSlot (MultiTrackPlayerUnit& sampler, const MixCommand& c, std::string& error)
{
    auto* track = trackFor (sampler, c, error);
    if (track == nullptr || ! slotExists (sampler, c, error))
        return false;
    if (track->switchClipSlot (slotOf (c), true, 1.0f))
        return true;
    error = "the track refused the switch";
    return false;
}

// values[1] is an output pair here, not a slot, so slotExists is not asked and the track itself
// accepts or refuses the index.
bool route (MultiTrackPlayerUnit& sampler, const MixCommand& c, std::string& error)
{
    auto* track = trackFor (sampler, c, error);
    if (track == nullptr)
        return false;
    if (track->setMasterOutRouting (slotOf (c)))
        return true;
    error = "the sampler has no master-out pair " + std::to_string (slotOf (c) + 1);
    return false;
}

// Acts on the whole sampler: no track is looked up, and `error` stays untouched because the result
// is always true.
bool volume (MultiTrackPlayerUnit& sampler, const MixCommand& c, std::string&)
{
    sampler.setMasterVolume (static_cast<float> (c.values[2]));
    return true;
}

// Each sampler word's operation on the sampler.
const struct
{
    const char* name;
    bool (*apply) (MultiTrackPlayerUnit&, const MixCommand&, std::string&);
} kSamplerOperations[] = {
    { "load", loadClip },
    { "mode", setMode },
    { "launch", onTrack<launch> },
    { "stop", onTrack<stop> },
    { "forcestop", onTrack<forceStop> },
    { "switch", switchSlot },
    { "route", route },
    { "cue", onTrack<cue> },
    { "volume", volume },
};
} // namespace

bool applySamplerCommand (const MixCommand& command, MultiTrackPlayerUnit* sampler, std::string& error)
{
    const auto where = "line " + std::to_string (command.line) + ": ";
    const auto* entry = command.samplerEntry;
    if (entry == nullptr || sampler == nullptr)
    {
        error = where + "there is no sampler to take the command";
        return false;
    }
    // Names are compared by content, so a command whose name has no row here ends in the message
    // below instead of a call.
    const auto found = std::find_if (std::begin (kSamplerOperations), std::end (kSamplerOperations),
                                     [&] (const auto& op) { return std::strcmp (op.name, entry->name) == 0; });
    if (found == std::end (kSamplerOperations))
    {
        error = where + "djmix cannot carry out sampler " + entry->name;
        return false;
    }
    if (found->apply (*sampler, command, error))
        return true;
    error = where + error;
    return false;
}

} // namespace vqxfrm
