#pragma once

#include "Source/DJSystemFunction/Script/Words/MixScript.h"

#include <string>

namespace vqxfrm
{

class DjPlayerUnit;

// Carries out one deck command (Source/DJSystemFunction/Script/Words/DeckWords.h) on its deck,
// between blocks, on the rendering thread. False with a reason when it
// cannot (a track that does not open).
bool applyMixCommand (const MixCommand& command, DjPlayerUnit& deck, std::string& error);

} // namespace vqxfrm
