#pragma once

#include <string>

namespace vqxfrm
{

class IControlClient;
struct MixCommandEntry;
struct MixerCommandEntry;
struct SamplerCommandEntry;
struct JogCommandEntry;

// One line of a mix script: `TIME_MS TARGET COMMAND ARGS`, TARGET a deck
// (entry set, or jogEntry for a jog word), the mixer (mixerEntry set) or the sampler (samplerEntry set).
struct MixCommand
{
    int line = 0;
    double timeMs = 0.0;
    int deck = 0; // 0 for deck1, 1 for deck2 (also the mixer channel)
    const MixCommandEntry* entry = nullptr;
    const MixerCommandEntry* mixerEntry = nullptr;
    const SamplerCommandEntry* samplerEntry = nullptr;
    const JogCommandEntry* jogEntry = nullptr; // a deck's jog word
    std::string text;            // a path argument
    double values[3] = { 0, 0, 0 }; // numeric arguments
    int switchValue = 0;         // on|off (1|0), toggle 2; a choice: its index
    IControlClient* client = nullptr; // named in the deck commands it makes
};

} // namespace vqxfrm
