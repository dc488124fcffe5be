/*
 * Parses the mixer's script words from one table. Each row lists the kinds of its arguments, and
 * parseMixerCommand walks that list and lets parseArgument check and store one word at a time.
 * Channels go to deck, switches to switchValue and the remaining kinds to the next free place in
 * values. A new command of known kinds therefore needs only a new row, while a new kind needs a
 * case in parseArgument.
 */
#include "MixerWords.h"

#include "MixCommand.h"
#include "MixScript.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vqxfrm
{

namespace
{
using A = MixerArgument;

// The trim gain's range: enough for any track's loudness correction.
constexpr double kTrimGainRangeDb = 24.0;

// The one table of mixer commands: parsing and --help come from it.
const MixerCommandEntry kMixerCommands[] = {
    { "mixer", { A::onOff }, "on|off",
      "the internal mixer (off: deck1 leaves on the master pair, deck2 on the headphone pair, each through a limiter; "
      "on restores every setting)" },
    { "trim", { A::deck, A::position }, "deck1|deck2 X", "channel trim 0..1 (step 127 of 255 is the default)" },
    { "digitaltrim", { A::onOff }, "on|off", "the trims (off: every channel at unity gain)" },
    { "trimgain", { A::trimDb }, "DB (-24..24)", "gain in dB added to every channel's trim" },
    { "eq", { A::deck, A::band, A::position }, "deck1|deck2 high|mid|low X", "an equaliser or isolator knob 0..1" },
    { "eqmode", { A::whole }, "MODE", "tone controls of every channel: 0 or 2 isolator, 1 equaliser, 3 the other equaliser" },
    { "fader", { A::deck, A::position }, "deck1|deck2 X", "channel fader 0..1" },
    { "fadercurve", { A::whole }, "CURVE", "channel fader curve 0..2" },
    { "xfader", { A::position }, "X", "crossfader 0 (side A) .. 1 (side B)" },
    { "xfadercurve", { A::whole, A::whole }, "TYPE CURVE", "crossfader curve: type 0 curves 0..2, type 1 curves 0..32" },
    { "assign", { A::deck, A::assign }, "deck1|deck2 a|b|thru", "crossfader side of a channel (thru: not crossfaded)" },
    { "mute", { A::deck, A::onOff }, "deck1|deck2 on|off", "channel mute" },
    { "cue", { A::deck, A::onOff }, "deck1|deck2 on|off", "a channel on the headphones" },
    { "mastercue", { A::onOff }, "on|off", "the master on the headphones" },
    { "hpmix", { A::position }, "X", "headphone mix 0 (cue) .. 1 (master)" },
    { "hplevel", { A::position }, "X", "headphone level 0..1" },
    { "master", { A::position }, "X", "master volume 0..1 (step 512 of 1023 is the default, 818 is 0 dB)" },
    { "mastervolume", { A::onOff }, "on|off", "the master volume stage (off: unity gain)" },
    { "outputmute", { A::onOff }, "on|off", "mute the master and headphone outputs" },
    { "samplervolume", { A::position }, "X", "the mixer's sampler channel volume 0..1" },
    { "samplercue", { A::onOff }, "on|off", "the sampler on the headphones" },
};

// The position in the list is what gets stored, so the order of the names at each call is part of
// the command's meaning.
int indexOf (const std::string& word, std::initializer_list<const char*> names)
{
    int i = 0;
    for (const char* name : names)
    {
        if (word == name)
            return i;
        ++i;
    }
    return -1;
}

// Reads one argument; false when the word does not fit it.
bool parseArgument (MixerArgument kind, const std::string& word, MixCommand& command, int& nextValue)
{
    double number = 0.0;
    switch (kind)
    {
        case A::none:
            return false;
        case A::deck:
            // A word that is neither leaves -1 in deck. The caller then returns the usage text,
            // and the command must not be used.
            command.deck = indexOf (word, { "deck1", "deck2" });
            return command.deck >= 0;
        case A::position:
            // Both ends are allowed. The number is known to be finite here, so NaN cannot slip
            // past the comparisons.
            if (! parseScriptNumber (word, number) || number < 0.0 || number > 1.0)
                return false;
            break;
        case A::number:
            if (! parseScriptNumber (word, number))
                return false;
            break;
        case A::trimDb:
            if (! parseScriptNumber (word, number) || std::abs (number) > kTrimGainRangeDb)
                return false;
            break;
        case A::whole:
            // Only wholeness and a size of up to a million are checked, which leaves room to
            // convert to int. Narrower ranges that the help text gives, such as curves 0..2, are
            // not looked at in this parser.
            if (! parseScriptNumber (word, number) || number != std::floor (number) || std::abs (number) > 1.0e6)
                return false;
            break;
        case A::band:
            // The index comes back as -1 for an unknown word and is compared as a double: high,
            // mid and low are stored as 0, 1 and 2.
            number = indexOf (word, { "high", "mid", "low" });
            if (number < 0)
                return false;
            break;
        case A::assign:
            number = indexOf (word, { "a", "b", "thru" });
            if (number < 0)
                return false;
            break;
        case A::onOff:
            // "off" stands first so that the index is itself the switch value, 0 for off and 1 for
            // on.
            command.switchValue = indexOf (word, { "off", "on" });
            return command.switchValue >= 0;
    }
    // Reached only by the kinds that fill values. "eq deck1 mid 0.25" sets deck to 0 and returns
    // early, then stores 1 in values[0] and 0.25 in values[1].
    command.values[nextValue++] = number;
    return true;
}
} // namespace

std::string parseMixerCommand (const std::vector<std::string>& words, MixCommand& command)
{
    const std::string name = words.empty() ? std::string() : words[0];
    // Without any words the name is empty, matches no row and is reported as unknown.
    const auto found = std::find_if (std::begin (kMixerCommands), std::end (kMixerCommands),
                                     [&] (const MixerCommandEntry& entry) { return name == entry.name; });
    if (found == std::end (kMixerCommands))
        return "unknown mixer command \"" + name + "\"";
    command.mixerEntry = &*found;

    const auto usage = std::string ("usage: TIME_MS mixer ") + found->name + " " + found->usage;
    std::size_t count = 0;
    // Arguments that a row leaves out are zero-initialised, and none is the first enumerator, so
    // they end the count. The size check covers rows that use all three places, such as eq.
    while (count < std::size (found->arguments) && found->arguments[count] != A::none)
        ++count;
    // The count must match exactly, so a surplus word is refused as well as a missing one.
    if (words.size() != count + 1)
        return usage;
    // A row has at most three arguments and values has three places, so the index cannot run past
    // the end. Raising the one means raising the other.
    int nextValue = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (! parseArgument (found->arguments[i], words[i + 1], command, nextValue))
            return usage;
    return {};
}

std::string mixerScriptHelp()
{
    return commandTableHelp ("Mixer commands (TARGET mixer; deck1 and deck2 are the mixer's channels 1 and 2):\n",
                             kMixerCommands);
}

} // namespace vqxfrm
