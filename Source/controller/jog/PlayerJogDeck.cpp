/*
 * Forwards the jog processors' commands unchanged to a deck's control and reads the deck's state
 * through the control's state object. That object is fetched anew for each query instead of being
 * kept. Without one, the getters describe a deck that does not play, at normal tempo, at position
 * 0 of a track of length 0.
 */
#include "PlayerJogDeck.h"

#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"

namespace DjController
{

int PlayerJogDeck::scratch (vqxfrm::IControlClient* client, bool touching, float speed, bool exitBackCue)
{
    return control.scratch (client, touching, speed, exitBackCue);
}

int PlayerJogDeck::stopScratch (vqxfrm::IControlClient* client, bool flag)
{
    return control.stopScratch (client, flag);
}

int PlayerJogDeck::setBendDiff (vqxfrm::IControlClient* client, float bendRatioDiff)
{
    return control.setBendDiff (client, bendRatioDiff);
}

int PlayerJogDeck::movePlayPositionMs (vqxfrm::IControlClient* client, int positionMs, bool play)
{
    return control.movePlayPositionMs (client, positionMs, play);
}

std::uint32_t PlayerJogDeck::getPlayMode()
{
    auto* state = control.refDjPlayerState();
    // With 0 both play bits are clear, so a test for 0x110 fails.
    return state != nullptr ? state->getPlayMode() : 0u;
}

bool PlayerJogDeck::isReversePlayMode()
{
    auto* state = control.refDjPlayerState();
    return state != nullptr && state->isReversePlayMode();
}

float PlayerJogDeck::getTempoRatioDiffPercent()
{
    auto* state = control.refDjPlayerState();
    // The value is an offset from normal speed, so 0.0 stands for a ratio of 1.
    return state != nullptr ? state->getTempoRatioDiffPercent() : 0.0f;
}

int PlayerJogDeck::getElapsedTimeMs()
{
    auto* state = control.refDjPlayerState();
    return state != nullptr ? state->getElapsedTimeMs (false) : 0;
}

int PlayerJogDeck::getAudioSourceLengthMs()
{
    auto* state = control.refDjPlayerState();
    // A length of 0 makes a search clamp its target to position 0.
    return state != nullptr ? state->getAudioSourceLengthMs() : 0;
}

vqxfrm::IControllerPerformance* PlayerJogDeck::getControllerPerformance()
{
    return control.getControllerPerformance();
}

} // namespace DjController
