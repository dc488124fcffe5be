#pragma once

#include <string>
#include <vector>

namespace vqxfrm
{

class DjMixerUnit;
struct MixCommand;

// The script commands of the target `mixer`: one per control operation of
// the mixer unit (the effect-unit attachments aside: djmix has no effect
// units). Positions are the mixer's own 0..1 values.

// Parses the words after `TIME_MS mixer` into `command`; an empty answer
// when they are good, otherwise what is wrong.
std::string parseMixerCommand (const std::vector<std::string>& words, MixCommand& command);

// The mixer commands and their arguments, one per line, for --help.
std::string mixerScriptHelp();

// Carries out one mixer command between blocks, on the rendering thread.
// False with a reason when the mixer answers other than 0 or there is none.
bool applyMixerCommand (const MixCommand& command, DjMixerUnit* mixer, std::string& error);

} // namespace vqxfrm
