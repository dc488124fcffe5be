#pragma once

#include <juce_core/juce_core.h>

namespace vqxfrm
{

class EffectBase;

// Construction helpers the pad, colour, multi and release layers share.
// Message thread (they allocate and log).
namespace layerfactory
{
// For an effect type whose class this build does not have yet: writes
// "effect <name> (type <type>) of <layer> is not built" to the log sink and
// answers null, so the layer leaves the slot empty (no effect runs there).
EffectBase* reportUnbuilt (const juce::String& layerName, int type, const char* effectName);

// A "GATE COMP" keyed by a side-chain source (an ISideChainEnvelopes: the
// mixer's envelope array of a deck channel, with its low and high band), or
// none (null) for envelopes of its own.
EffectBase* makeGateComp (int rate, int bufferSize, void* sideChainSource);
} // namespace layerfactory

} // namespace vqxfrm
