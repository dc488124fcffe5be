#pragma once

#include <string>

namespace vqxfrm
{

class MultiTrackPlayerUnit;
struct MixCommand;

// Carries out one command of the target `sampler`
// (Source/DJSystemFunction/Script/Words/SamplerWords.h) between blocks, on the rendering thread.
// False with a reason when the sampler refuses it or there is none.
bool applySamplerCommand (const MixCommand& command, MultiTrackPlayerUnit* sampler, std::string& error);

} // namespace vqxfrm
