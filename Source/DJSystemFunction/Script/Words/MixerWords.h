#pragma once

#include <string>
#include <vector>

namespace vqxfrm
{

struct MixCommand;

// The script commands of the target `mixer`: one per control operation of
// the mixer unit (the effect-unit attachments aside). Positions are the
// mixer's own 0..1 values.

// One argument of a mixer command, as the script writes it.
enum class MixerArgument
{
    none,
    deck,     // deck1 | deck2: the channel, into MixCommand::deck
    position, // 0..1, into the next value
    number,   // any finite number, into the next value
    trimDb,   // a gain in dB within kTrimGainRangeDb, into the next value
    whole,    // a whole number, into the next value
    band,     // high | mid | low (bands 0, 1, 2), into the next value
    assign,   // a | b | thru (0, 1, 2), into the next value
    onOff     // on | off, into MixCommand::switchValue
};

struct MixerCommandEntry
{
    const char* name;
    MixerArgument arguments[3];
    const char* usage;
    const char* help;
};

// Parses the words after `TIME_MS mixer` into `command`; an empty answer
// when they are good, otherwise what is wrong.
std::string parseMixerCommand (const std::vector<std::string>& words, MixCommand& command);

// The mixer commands and their arguments, one per line, for --help.
std::string mixerScriptHelp();

} // namespace vqxfrm
