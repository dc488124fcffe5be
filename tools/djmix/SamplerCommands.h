#pragma once

#include <string>

namespace vqxfrm
{

class MultiTrackPlayerUnit;
struct MixCommand;

// The script commands of the target `sampler`: load clip files into the
// sampler's tracks and slots, launch, stop and switch them, and route each
// track to a master-out pair of the mixer's sampler input or to its cue
// pair. Tracks and slots are counted from 1 in the script.

// Parses `COMMAND ARGS` after `TIME_MS sampler` into `command`; an empty
// answer when they are good, otherwise what is wrong.
std::string parseSamplerCommand (const std::string& text, MixCommand& command);

// The sampler commands and their arguments, one per line, for --help.
std::string samplerScriptHelp();

// Carries out one sampler command between blocks, on the rendering thread.
// False with a reason when the sampler refuses it or there is none.
bool applySamplerCommand (const MixCommand& command, MultiTrackPlayerUnit* sampler, std::string& error);

} // namespace vqxfrm
