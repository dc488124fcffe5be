#pragma once

#include <sstream>
#include <string>

namespace vqxfrm
{

class MultiTrackPlayerUnit;
struct MixCommand;
struct SamplerCommandEntry;

// The `sampler` target of a mix script: lines `TIME_MS sampler COMMAND ARGS`
// that load, launch, stop, switch and route the sampler's clips. Tracks are
// numbered from 1.

// Parses the command name and arguments that follow the target; an empty
// result means success, otherwise the reason.
std::string parseSamplerCommand (std::istringstream& words, MixCommand& command);

// The sampler's commands, one per line, for --help.
std::string samplerScriptHelp();

// Carries out one sampler command between blocks, on the rendering thread.
bool applySamplerCommand (const MixCommand& command, MultiTrackPlayerUnit& sampler, std::string& error);

} // namespace vqxfrm
