#include "JogDeck.h"

namespace DjController
{

std::atomic<JogDeckList*> JogDeckList::instance { nullptr };

void JogDeckList::setInstance (JogDeckList* list) noexcept
{
    instance.store (list, std::memory_order_release);
}

JogDeckList* JogDeckList::getInstance() noexcept
{
    return instance.load (std::memory_order_acquire);
}

JogDeck* JogDeckList::findDeck (int number) noexcept
{
    auto* list = getInstance();
    if (list == nullptr || number < 1 || number > list->getDeckCount())
        return nullptr;
    return list->getDeck (number - 1);
}

} // namespace DjController
