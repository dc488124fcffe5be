/*
 * Parses the sampler's script words from one table, much as the mixer's parser does, but from a
 * text stream instead of a list of words, so that a clip path can take the rest of the line with
 * its blanks. Each kind of argument has a fixed place in the command instead of the next free one.
 * Tracks, slots and pairs are written from 1 and stored from 0. A failed parse can leave the
 * command partly filled.
 */
#include "SamplerWords.h"

#include "MixCommand.h"
#include "MixScript.h"

#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerConfig.h"
// Only for its volume limit: nothing of the sampler is linked.
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

namespace vqxfrm
{

namespace
{
using S = SamplerArgument;

// The clip modes a script names, by mode value: bit 0 loops; bit 1 lets a
// stop without force end the clip (a one-shot then holds its end until the
// stop).
constexpr const char* kClipModeNames[] = { "oneshot", "loop", "hold", "stoploop" };

// The one table of sampler commands: parsing and --help come from it.
const SamplerCommandEntry kSamplerCommands[] = {
    { "load", { S::track, S::slot, S::path }, "TRACK SLOT PATH",
      "load a clip file into a slot as a one-shot (a clip playing in it fades out first)" },
    { "mode", { S::track, S::slot, S::mode }, "TRACK SLOT oneshot|loop|hold|stoploop",
      "how the slot's clip plays (hold: a one-shot that plays until stopped; loop: ends only by forcestop; "
      "stoploop: a loop that stop ends)" },
    { "launch", { S::track }, "TRACK", "play the active slot's clip from its start position" },
    { "stop", { S::track }, "TRACK", "stop the track's hold or stoploop clip (a one-shot and a loop play on: use forcestop)" },
    { "forcestop", { S::track }, "TRACK", "stop the track whatever its clip's mode" },
    { "switch", { S::track, S::slot }, "TRACK SLOT", "make a slot the active one and launch it" },
    { "route", { S::track, S::pair }, "TRACK 1|2", "the master-out pair the track plays on (the mixer's sampler channel takes pair 1)" },
    { "cue", { S::track, S::onOff }, "TRACK on|off", "the track on the sampler's cue pair too" },
    { "volume", { S::level }, "X", "the sampler's master volume 0..10 (1 is unity)" },
};

// Both bounds are included. The range is checked while the number is still a double, so the cast
// to int cannot overflow, and value is left alone on failure.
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
        // parseSamplerCommand deals with both of these itself and never passes them on.
        case S::none:
        case S::path:
            return false;
        case S::track:
            if (! parseWhole (word, 1, 1024, whole))
                return false;
            // Track 3 of the script becomes 2 here.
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
            // Shares values[1] with the slot, which works because no row takes both a slot and a
            // pair.
            command.values[1] = whole - 1;
            return true;
        case S::mode:
        {
            const auto found = std::find (std::begin (kClipModeNames), std::end (kClipModeNames), word);
            if (found == std::end (kClipModeNames))
                return false;
            // The position in kClipModeNames is the mode value, so the names must stay in that
            // order: "hold" gives 2, which is bit 1 without the loop bit, and "stoploop" gives 3,
            // both bits.
            command.values[2] = static_cast<double> (found - std::begin (kClipModeNames));
            return true;
        }
        case S::level:
            // The limit is the player unit's own constant, so the script accepts just what that
            // constant allows. values[2] is also the place of the mode, and no row takes both.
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
    // Set before the arguments are read, so a command refused with the usage text carries its
    // entry too.
    command.samplerEntry = &*found;

    const auto usage = std::string ("usage: TIME_MS sampler ") + found->name + " " + found->usage;
    for (const auto kind : found->arguments)
    {
        // Places a row leaves empty are zero-initialised to none, so the first of them ends the
        // arguments.
        if (kind == S::none)
            break;
        if (kind == S::path)
        {
            // Takes what is left after the words already read. "load 1 2 My Clip.wav" gives values
            // 0 and 1 and the text "My Clip.wav": outer blanks go, inner ones stay. Nothing can
            // follow a path, so it must be the last argument of its row.
            std::string rest;
            std::getline (words, rest);
            command.text = trimScriptText (rest);
            if (command.text.empty())
                return usage;
            return {};
        }
        std::string word;
        // A line that ends too early fails at the read, a word that does not fit fails in
        // parseArgument, and both answer with the usage.
        if (! (words >> word) || ! parseArgument (kind, word, command))
            return usage;
    }
    std::string extra;
    // "launch 1 2" is refused here rather than run with the 2 dropped.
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

} // namespace vqxfrm
