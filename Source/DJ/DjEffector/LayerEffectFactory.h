#pragma once

#include <juce_core/juce_core.h>

namespace vqxfrm
{

class EffectBase;

// Construction helpers the pad, colour, multi and release layers share.
// Message thread (they allocate).
namespace layerfactory
{
// A "GATE COMP" keyed by a side-chain source (an ISideChainEnvelopes: the
// mixer's envelope array of a deck channel, with its low and high band), or
// none (null) for envelopes of its own.
EffectBase* makeGateComp (int rate, int bufferSize, void* sideChainSource);
} // namespace layerfactory

} // namespace vqxfrm
