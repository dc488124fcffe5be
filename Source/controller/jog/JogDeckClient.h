#pragma once

#include "JogDeck.h"

namespace DjController
{

// A jog processor's link to its deck: the deck looked up by number in the
// installed deck list on first use and kept; a deck number beyond the list
// leaves it empty and the command is skipped.
//
// Threads: the deck's audio thread.
class JogDeckClient : public vqxfrm::IControlClient
{
public:
    JogDeckClient (int deckNumber, const char* clientName) noexcept : deck (deckNumber), name (clientName) {}

    const char* getClientName() const override { return name; }
    int getDeckNumber() const noexcept { return deck; }

protected:
    JogDeck* player() noexcept
    {
        if (deckPlayer == nullptr)
            deckPlayer = JogDeckList::findDeck (deck);
        return deckPlayer;
    }

private:
    const int deck;
    const char* const name;
    JogDeck* deckPlayer = nullptr;
};

} // namespace DjController
