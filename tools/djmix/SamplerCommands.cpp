#include "SamplerCommands.h"

#include "MixScript.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/ClipInfo.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/ClipSlotManager.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace vqxfrm
{

// One argument of a sampler command, as the script writes it.
enum class SamplerArgument
{
    none,
    track,  // 1..tracks, into values[0] (0-based)
    slot,   // 1..slots, into values[1] (0-based)
    pair,   // 1 | 2: a master-out pair, into values[1] (0-based)
    mode,   // oneshot | loop | hold | stoploop, into values[2]
    level,  // 0..10, into values[2]
    onOff,  // on | off, into switchValue
    path    // the rest of the line, into text
};

struct SamplerCommandEntry
{
    const char* name;
    SamplerArgument arguments[3];
    const char* usage;
    const char* help;
    bool (*apply) (MultiTrackPlayerUnit&, const MixCommand&, std::string&);
};

namespace
{
using S = SamplerArgument;

// The clip modes a script names, by mode value: bit 0 loops; bit 1 lets a
// stop without force end the clip (a one-shot then holds its end until the
// stop).
constexpr const char* kClipModeNames[] = { "oneshot", "loop", "hold", "stoploop" };

int trackOf (const MixCommand& c) { return static_cast<int> (c.values[0]); }
int slotOf (const MixCommand& c) { return static_cast<int> (c.values[1]); }

IClipTrackPlayer* trackFor (MultiTrackPlayerUnit& sampler, const MixCommand& c, std::string& error)
{
    auto* track = sampler.getClipTrackPlayer (trackOf (c));
    if (track == nullptr)
        error = "the sampler has no track " + std::to_string (trackOf (c) + 1);
    return track;
}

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
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (c.text.c_str())));
    clip->name = file.getFileNameWithoutExtension();
    clip->location = file.getFullPathName();
    clip->playMode = 0;
    // A clip file carries no beat grid: it plays at its own tempo.
    clip->syncEnabled = false;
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

bool volume (MultiTrackPlayerUnit& sampler, const MixCommand& c, std::string&)
{
    sampler.setMasterVolume (static_cast<float> (c.values[2]));
    return true;
}

// The one table of sampler commands: parsing, --help and carrying out.
const SamplerCommandEntry kSamplerCommands[] = {
    { "load", { S::track, S::slot, S::path }, "TRACK SLOT PATH",
      "load a clip file into a slot as a one-shot (a clip playing in it fades out first)", loadClip },
    { "mode", { S::track, S::slot, S::mode }, "TRACK SLOT oneshot|loop|hold|stoploop",
      "how the slot's clip plays (hold: a one-shot that plays until stopped; loop: ends only by forcestop; "
      "stoploop: a loop that stop ends)", setMode },
    { "launch", { S::track }, "TRACK", "play the active slot's clip from its start position", onTrack<launch> },
    { "stop", { S::track }, "TRACK", "stop the track's hold or stoploop clip (a one-shot and a loop play on: use forcestop)",
      onTrack<stop> },
    { "forcestop", { S::track }, "TRACK", "stop the track whatever its clip's mode", onTrack<forceStop> },
    { "switch", { S::track, S::slot }, "TRACK SLOT", "make a slot the active one and launch it", switchSlot },
    { "route", { S::track, S::pair }, "TRACK 1|2", "the master-out pair the track plays on (the mixer's sampler channel takes pair 1)", route },
    { "cue", { S::track, S::onOff }, "TRACK on|off", "the track on the sampler's cue pair too", onTrack<cue> },
    { "volume", { S::level }, "X", "the sampler's master volume 0..10 (1 is unity)", volume },
};

bool parseWhole (const std::string& word, int lowest, int highest, int& value)
{
    double number = 0.0;
    if (! parseScriptNumber (word, number) || number != std::floor (number) || number < lowest || number > highest)
        return false;
    value = static_cast<int> (number);
    return true;
}

// Reads one argument; false when the word does not fit it.
bool parseArgument (SamplerArgument kind, const std::string& word, MixCommand& command)
{
    int whole = 0;
    double number = 0.0;
    switch (kind)
    {
        case S::none:
        case S::path:
            return false;
        case S::track:
            if (! parseWhole (word, 1, 1024, whole))
                return false;
            command.values[0] = whole - 1;
            return true;
        case S::slot:
            if (! parseWhole (word, 1, MultiTrackPlayerConfig::kMaxSlots, whole))
                return false;
            command.values[1] = whole - 1;
            return true;
        case S::pair:
            if (! parseWhole (word, 1, 2, whole))
                return false;
            command.values[1] = whole - 1;
            return true;
        case S::mode:
        {
            const auto found = std::find (std::begin (kClipModeNames), std::end (kClipModeNames), word);
            if (found == std::end (kClipModeNames))
                return false;
            command.values[2] = static_cast<double> (found - std::begin (kClipModeNames));
            return true;
        }
        case S::level:
            if (! parseScriptNumber (word, number) || number < 0.0 || number > MultiTrackPlayerUnit::kMaxMasterVolume)
                return false;
            command.values[2] = number;
            return true;
        case S::onOff:
            if (word != "on" && word != "off")
                return false;
            command.switchValue = word == "on" ? 1 : 0;
            return true;
    }
    return false;
}

std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr (first, text.find_last_not_of (" \t\r") - first + 1);
}
} // namespace

std::string parseSamplerCommand (const std::string& text, MixCommand& command)
{
    std::istringstream words (text);
    std::string name;
    words >> name;
    const auto found = std::find_if (std::begin (kSamplerCommands), std::end (kSamplerCommands),
                                     [&] (const SamplerCommandEntry& entry) { return name == entry.name; });
    if (found == std::end (kSamplerCommands))
        return "unknown sampler command \"" + name + "\"";
    command.samplerEntry = &*found;

    const auto usage = std::string ("usage: TIME_MS sampler ") + found->name + " " + found->usage;
    for (const auto kind : found->arguments)
    {
        if (kind == S::none)
            break;
        if (kind == S::path)
        {
            std::string rest;
            std::getline (words, rest);
            command.text = trimmed (rest);
            if (command.text.empty())
                return usage;
            return {};
        }
        std::string word;
        if (! (words >> word) || ! parseArgument (kind, word, command))
            return usage;
    }
    std::string extra;
    if (words >> extra)
        return usage;
    return {};
}

std::string samplerScriptHelp()
{
    return commandTableHelp (
        "Sampler commands (TARGET sampler; tracks 1..16, slots 1..8, its pairs on the mixer's sampler input):\n",
        kSamplerCommands);
}

bool applySamplerCommand (const MixCommand& command, MultiTrackPlayerUnit* sampler, std::string& error)
{
    const auto where = "line " + std::to_string (command.line) + ": ";
    if (command.samplerEntry == nullptr || sampler == nullptr)
    {
        error = where + "there is no sampler to take the command";
        return false;
    }
    if (command.samplerEntry->apply (*sampler, command, error))
        return true;
    error = where + error;
    return false;
}

} // namespace vqxfrm
