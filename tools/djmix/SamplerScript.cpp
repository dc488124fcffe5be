/*
 * Parses the sampler lines of a mix script and later carries them out on the sampler. One table
 * row per command holds its name, argument shape, help and function; parsing finds the row, checks
 * the words against the shape and stores a pointer to the row in the command. Applying calls the
 * row's function, which reads what parsing left: the track in deck, counted from 0, a number in
 * values[0], on or off in switchValue and a path in text. Parsing returns its errors as a string,
 * while applying writes them to `error` with the script line in front.
 */
#include "SamplerScript.h"

#include "MixScript.h"

#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vqxfrm
{

namespace
{
// The shape of a command's arguments decides which checks parseSamplerCommand makes and which
// fields it fills. A new shape needs its own case in the switch there.
enum class SamplerArguments
{
    track,              // TRACK
    trackNumber,        // TRACK NUMBER
    trackOnOff,         // TRACK on|off
    trackModePath,      // TRACK MODE PATH
    number              // NUMBER
};
} // namespace

// Stands outside the unnamed namespace because SamplerScript.h declares the type by this name.
struct SamplerCommandEntry
{
    const char* name;
    SamplerArguments arguments;
    const char* usage;
    const char* help;
    bool (*apply) (const MixCommand&, MultiTrackPlayerUnit&, std::string&);
};

namespace
{
// Parsing does not know how many tracks the sampler has, so a missing one is found here. Deck 2 is
// the script's track 3, and the message says 3. On null, `error` is set and the caller returns
// false.
ClipTrackPlayerUnit* trackOf (const MixCommand& command, MultiTrackPlayerUnit& sampler, std::string& error)
{
    auto* track = sampler.getTrack (command.deck);
    if (track == nullptr)
        error = "the sampler has no track " + std::to_string (command.deck + 1);
    return track;
}

bool load (const MixCommand& command, MultiTrackPlayerUnit& sampler, std::string& error)
{
    auto* track = trackOf (command, sampler, error);
    if (track == nullptr)
        return false;
    const juce::File file (juce::String::fromUTF8 (command.text.c_str()));
    // Tests that the file exists, not that it holds a playable clip. It comes before the
    // allocation, so a missing file leaves nothing to release.
    if (! file.existsAsFile())
    {
        error = "no clip file " + command.text;
        return false;
    }
    auto* clip = new AudioClipInfo();
    const ClipInfoPtr held (clip);
    clip->name = file.getFileNameWithoutExtension();
    clip->location = file.getFullPathName();
    // The cast loses nothing: the parser lets through just the whole numbers 0 to 3.
    clip->playMode = static_cast<std::int32_t> (command.values[0]);
    track->loadClip (clip, 0);
    return true;
}

bool launch (const MixCommand& command, MultiTrackPlayerUnit& sampler, std::string& error)
{
    auto* track = trackOf (command, sampler, error);
    if (track != nullptr)
        track->launchClip (1.0f, -1, false, 0);
    return track != nullptr;
}

// Makes the same stopClip call as `forcestop` in SamplerCommands.cpp, not the one `stop` makes
// there.
bool stop (const MixCommand& command, MultiTrackPlayerUnit& sampler, std::string& error)
{
    auto* track = trackOf (command, sampler, error);
    if (track != nullptr)
        track->stopClip (true, false);
    return track != nullptr;
}

bool switchSlots (const MixCommand& command, MultiTrackPlayerUnit& sampler, std::string&)
{
    // SLOT counts from 1 in the script, so `switch 2` passes index 1.
    sampler.switchClipSlots (static_cast<int> (command.values[0]) - 1, true);
    return true;
}

bool route (const MixCommand& command, MultiTrackPlayerUnit& sampler, std::string& error)
{
    auto* track = trackOf (command, sampler, error);
    // PAIR counts from 0 in the script, unlike TRACK and SLOT, so it is passed on without
    // subtracting 1.
    if (track != nullptr)
        track->setMasterOutRouting (static_cast<int> (command.values[0]));
    return track != nullptr;
}

bool cue (const MixCommand& command, MultiTrackPlayerUnit& sampler, std::string& error)
{
    auto* track = trackOf (command, sampler, error);
    if (track != nullptr)
        track->enableCueMonitor (command.switchValue == 1);
    return track != nullptr;
}

bool mute (const MixCommand& command, MultiTrackPlayerUnit& sampler, std::string& error)
{
    auto* track = trackOf (command, sampler, error);
    if (track != nullptr)
        track->mute (command.switchValue == 1, -1);
    return track != nullptr;
}

bool sync (const MixCommand& command, MultiTrackPlayerUnit& sampler, std::string& error)
{
    auto* track = trackOf (command, sampler, error);
    if (track != nullptr)
        track->setSyncMode (command.switchValue == 1, -1);
    return track != nullptr;
}

bool gain (const MixCommand& command, MultiTrackPlayerUnit& sampler, std::string& error)
{
    auto* track = trackOf (command, sampler, error);
    if (track != nullptr)
        track->setTrackGain (static_cast<float> (command.values[0]));
    return track != nullptr;
}

bool volume (const MixCommand& command, MultiTrackPlayerUnit& sampler, std::string&)
{
    sampler.setMasterVolume (static_cast<float> (command.values[0]));
    return true;
}

// Parsing, usage messages, --help and applying all work from these rows, and --help prints them in
// this order. Commands keep pointers to the rows, which stay valid because the table is static. A
// new command of an existing shape needs a function and a row, nothing else.
const SamplerCommandEntry kSamplerCommands[] = {
    { "load", SamplerArguments::trackModePath, "TRACK MODE PATH",
      "load a clip file into the track (MODE 0 one-shot, 1 loop, 2 one-shot stopped on request, 3 loop)", load },
    { "launch", SamplerArguments::track, "TRACK", "launch the track's clip (on the beat when it follows the master)",
      launch },
    { "stop", SamplerArguments::track, "TRACK", "stop the track's clip", stop },
    { "switch", SamplerArguments::number, "SLOT", "switch every track to the slot, launching stopped ones", switchSlots },
    { "route", SamplerArguments::trackNumber, "TRACK PAIR", "send the track to master-out pair 0 or 1", route },
    { "cue", SamplerArguments::trackOnOff, "TRACK on|off", "also send the track to the cue monitor", cue },
    { "mute", SamplerArguments::trackOnOff, "TRACK on|off", "mute the track's active slot", mute },
    { "sync", SamplerArguments::trackOnOff, "TRACK on|off", "let the track's clip follow the master", sync },
    { "gain", SamplerArguments::trackNumber, "TRACK GAIN", "the track's gain, 0..10", gain },
    { "volume", SamplerArguments::number, "VOLUME", "the sampler's master volume, 0..10", volume },
};

// Succeeds when the whole word is one finite number: `1.5` passes, while `1.5x`, `nan` and `1e999`
// do not. The empty word needs its own test, since strtod would stop at its end and it would pass
// as 0. `value` may be overwritten even on failure.
bool parseNumber (const std::string& word, double& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    value = std::strtod (word.c_str(), &end);
    return end == word.c_str() + word.size() && std::isfinite (value);
}

// Turns the script's track, counted from 1, into an index from 0: `3` gives 2, while `0`, `1.5`
// and `129` are refused. The range is tested before the cast to int, and `track` is left alone on
// failure.
bool parseTrack (const std::string& word, int& track)
{
    double value = 0.0;
    if (! parseNumber (word, value) || value != std::floor (value) || value < 1.0 || value > 128.0)
        return false;
    track = static_cast<int> (value) - 1;
    return true;
}

// Case matters: `On` is refused, and `value` then keeps what it had.
bool parseOnOff (const std::string& word, int& value)
{
    if (word == "on")
        value = 1;
    else if (word == "off")
        value = 0;
    else
        return false;
    return true;
}
} // namespace

std::string parseSamplerCommand (std::istringstream& words, MixCommand& command)
{
    std::string name;
    words >> name;
    const auto found = std::find_if (std::begin (kSamplerCommands), std::end (kSamplerCommands),
                                     [&] (const SamplerCommandEntry& entry) { return name == entry.name; });
    if (found == std::end (kSamplerCommands))
        return "unknown sampler command \"" + name + "\"";
    // Set before the arguments are checked, so a command whose parse returned a reason may be half
    // filled and must not be applied.
    command.samplerEntry = &*found;

    std::vector<std::string> rest;
    for (std::string word; words >> word;)
        rest.push_back (word);

    // For `gain` this reads "usage: TIME_MS sampler gain TRACK GAIN".
    const auto usage = [&] { return std::string ("usage: TIME_MS sampler ") + found->name + " " + found->usage; };
    switch (found->arguments)
    {
        case SamplerArguments::track:
            // The count is tested first in each case, because the tests after it index into
            // `rest`.
            if (rest.size() != 1 || ! parseTrack (rest[0], command.deck))
                return usage();
            break;
        case SamplerArguments::trackNumber:
            if (rest.size() != 2 || ! parseTrack (rest[0], command.deck) || ! parseNumber (rest[1], command.values[0]))
                return usage();
            break;
        case SamplerArguments::trackOnOff:
            if (rest.size() != 2 || ! parseTrack (rest[0], command.deck) || ! parseOnOff (rest[1], command.switchValue))
                return usage();
            break;
        case SamplerArguments::trackModePath:
        {
            // Three words is the minimum, as a path with spaces arrives as several. `load 2 1 my
            // clip.wav` leaves four words in `rest` and gives deck 1, mode 1 and the path "my
            // clip.wav".
            if (rest.size() < 3 || ! parseTrack (rest[0], command.deck) || ! parseNumber (rest[1], command.values[0])
                || command.values[0] < 0.0 || command.values[0] > 3.0 || command.values[0] != std::floor (command.values[0]))
                return usage();
            // The path is the rest of the line, spaces included.
            std::string path = rest[2];
            for (std::size_t i = 3; i < rest.size(); ++i)
                path += " " + rest[i];
            command.text = path;
            break;
        }
        case SamplerArguments::number:
            if (rest.size() != 1 || ! parseNumber (rest[0], command.values[0]))
                return usage();
            break;
    }
    return {};
}

std::string samplerScriptHelp()
{
    std::string help = "Sampler commands (TARGET sampler; TRACK 1..16):\n";
    for (const auto& entry : kSamplerCommands)
    {
        std::string head = std::string ("  ") + entry.name + " " + entry.usage;
        // Pads the help texts to a common column at 34 characters; a head longer than 32 would
        // still get two spaces. "  load TRACK MODE PATH" has 22 characters and gets 12 spaces.
        head.resize (std::max<std::size_t> (head.size() + 2, 34), ' ');
        help += head + entry.help + "\n";
    }
    return help;
}

bool applySamplerCommand (const MixCommand& command, MultiTrackPlayerUnit& sampler, std::string& error)
{
    if (command.samplerEntry == nullptr)
    {
        error = "line " + std::to_string (command.line) + ": not a sampler command";
        return false;
    }
    if (! command.samplerEntry->apply (command, sampler, error))
    {
        error = "line " + std::to_string (command.line) + ": " + error;
        return false;
    }
    return true;
}

} // namespace vqxfrm
