#pragma once

#include "Source/controller/jog/JogDeck.h"

#include <memory>
#include <vector>

namespace vqxfrm
{
class DjSystem;
}

namespace djengine
{

// The engine's decks as the controllers' jog chains see them: one jog deck
// over each deck's command interface, installed as the process's deck list
// for as long as this object lives.
//
// Threads: made and destroyed on the message thread, while no controller is
// connected; read from any thread through the installed list.
class EngineJogDecks final : public DjController::JogDeckList
{
public:
    explicit EngineJogDecks (vqxfrm::DjSystem& system);
    ~EngineJogDecks() override;

    int getDeckCount() const override { return (int) decks.size(); }
    DjController::JogDeck* getDeck (int index) const override;

private:
    std::vector<std::unique_ptr<DjController::JogDeck>> decks;
};

} // namespace djengine
