/*
 * Delivers a message to its weakly held listener, and links messages into lists through their own
 * pointer, so a message can be in just one list at a time.
 */
#include "Message.h"

#include "MessageListener.h"

namespace common
{

Message::Message() noexcept = default;

Message::~Message() = default;

void Message::messageCallback()
{
    if (auto* receiver = listener.get())
        receiver->receiveMessage (*this);
}

void MessageList::pushBack (Message* message) noexcept
{
    if (message == nullptr)
        return;

    message->nextInList = nullptr;
    if (tail != nullptr)
        tail->nextInList = message;
    else
        head = message;
    tail = message;
    ++count;
}

Message* MessageList::popFront() noexcept
{
    auto* const message = head;
    if (message == nullptr)
        return nullptr;

    head = message->nextInList;
    // Without this reset the next pushBack would write through a pointer to the message just
    // handed out.
    if (head == nullptr)
        tail = nullptr;
    message->nextInList = nullptr;
    --count;
    return message;
}

// Splices in constant time: lists of 2 and 3 give 5 here and 0 in `other`, which must be a
// different list.
void MessageList::append (MessageList& other) noexcept
{
    if (other.head == nullptr)
        return;

    if (tail != nullptr)
        tail->nextInList = other.head;
    else
        head = other.head;
    tail = other.tail;
    count += other.count;

    other.head = other.tail = nullptr;
    other.count = 0;
}

void MessageList::deleteAll() noexcept
{
    while (auto* message = popFront())
        delete message;
}

} // namespace common
