#pragma once

#include <string>

namespace vqxfrm
{

class DjMixerUnit;
struct MixCommand;

// Carries out one command of the target `mixer` (Source/DJSystemFunction/Script/Words/MixerWords.h)
// on the mixer unit between blocks, on the rendering thread. False with a
// reason when the mixer answers other than 0 or there is none.
bool applyMixerCommand (const MixCommand& command, DjMixerUnit* mixer, std::string& error);

} // namespace vqxfrm
