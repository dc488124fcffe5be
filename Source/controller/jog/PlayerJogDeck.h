#pragma once

#include "JogDeck.h"

namespace vqxfrm
{
class IDjPlayerControl;
}

namespace DjController
{

// A deck's command face seen as a jog deck: the commands go to the deck, the
// state is read from its published state. The deck must outlive it.
//
// Threads: those of JogDeck.
class PlayerJogDeck final : public JogDeck
{
public:
    explicit PlayerJogDeck (vqxfrm::IDjPlayerControl& deck) noexcept : control (deck) {}

    int scratch (vqxfrm::IControlClient* client, bool touching, float speed, bool exitBackCue) override;
    int stopScratch (vqxfrm::IControlClient* client, bool flag) override;
    int setBendDiff (vqxfrm::IControlClient* client, float bendRatioDiff) override;
    int movePlayPositionMs (vqxfrm::IControlClient* client, int positionMs, bool play) override;
    std::uint32_t getPlayMode() override;
    bool isReversePlayMode() override;
    float getTempoRatioDiffPercent() override;
    int getElapsedTimeMs() override;
    int getAudioSourceLengthMs() override;
    vqxfrm::IControllerPerformance* getControllerPerformance() override;

private:
    vqxfrm::IDjPlayerControl& control;
};

} // namespace DjController
