/*
 * Wraps each deck the system has at construction in a jog deck, so decks created later do not
 * appear here.
 */
#include "EngineJogDecks.h"

#include "DjSystem.h"

#include "Source/controller/jog/PlayerJogDeck.h"

namespace djengine
{

EngineJogDecks::EngineJogDecks (vqxfrm::DjSystem& system)
{
    for (int i = 0; i < system.getNumDecks(); ++i)
        if (auto* control = system.getDeckControl (i))
            decks.push_back (std::make_unique<DjController::PlayerJogDeck> (*control));
    setInstance (this);
}

EngineJogDecks::~EngineJogDecks()
{
    // Another list may have been installed since, and that one must stay.
    if (getInstance() == this)
        setInstance (nullptr);
}

DjController::JogDeck* EngineJogDecks::getDeck (int index) const
{
    return index >= 0 && index < (int) decks.size() ? decks[(std::size_t) index].get() : nullptr;
}

} // namespace djengine
