#pragma once

#include <string>

namespace vqxfrm
{

struct MixCommand;

// The script commands of the target `sampler`: load clip files into the
// sampler's tracks and slots, launch, stop and switch them, and route each
// track to a master-out pair of the mixer's sampler input or to its cue
// pair. Tracks and slots are counted from 1 in the script, from 0 in the
// parsed command.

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
};

// Parses `COMMAND ARGS` after `TIME_MS sampler` into `command`; an empty
// answer when they are good, otherwise what is wrong.
std::string parseSamplerCommand (const std::string& text, MixCommand& command);

// The sampler commands and their arguments, one per line, for --help.
std::string samplerScriptHelp();

} // namespace vqxfrm
