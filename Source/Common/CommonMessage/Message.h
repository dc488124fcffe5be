#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>

namespace common
{

class MessageListener;

// A framework message of this system's family: it carries the family tag and
// a weak reference to the common::MessageListener that receives it.
//
// Posted with MessageListener::postMessage from any thread and delivered on
// the message thread; or pushed into a CommonMessageQueue and popped by its
// consumer thread. A message is in at most one queue or pool at a time.
class Message : public juce::Message
{
public:
    static constexpr std::int32_t kFamilyTag = 0x1234;

    Message() noexcept;
    ~Message() override;

    // kFamilyTag for every message of this family.
    std::int32_t tag = kFamilyTag;

private:
    friend class MessageListener;
    friend struct MessageList;

    // Message thread: hands the message to its listener if that still exists.
    void messageCallback() override;

    juce::WeakReference<MessageListener> listener;

    // Link of the queue or pool list the message is in; owned by that list.
    Message* nextInList = nullptr;
};

// A first-in first-out list linked through the messages themselves, so that
// appending, taking and moving whole lists never allocates. Not locked: its
// owner guards it.
struct MessageList
{
    void pushBack (Message* message) noexcept;
    Message* popFront() noexcept;

    // Moves every message of `other`, in order, to the end of this list.
    void append (MessageList& other) noexcept;

    // Deletes every message and empties the list.
    void deleteAll() noexcept;

    bool isEmpty() const noexcept { return head == nullptr; }
    int size() const noexcept { return count; }

private:
    Message* head = nullptr;
    Message* tail = nullptr;
    int count = 0;
};

} // namespace common
