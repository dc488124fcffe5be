// Runs in a process of its own: asking the message loop to quit cannot be
// undone, so no other test may share the loop after it.

#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"
#include "Source/Common/CommonMessage/CommonMessage.h"
#include "Source/Common/CommonMessage/MessageListener.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace
{
class QuitCountedMessage : public common::CommonMessage
{
public:
    explicit QuitCountedMessage (std::atomic<int>& destroyedIn) : CommonMessage (2), destroyed (destroyedIn) {}
    ~QuitCountedMessage() override { ++destroyed; }
    std::atomic<int>& destroyed;
};

class NeverCalled : public common::MessageListener
{
public:
    void receiveMessage (common::Message&) override { called = true; }
    bool called = false;
};
} // namespace

TEST (MessageLoopQuit, PostsAfterTheLoopWasAskedToQuitAreRefusedAndFreed)
{
    juce::MessageManager::getInstance()->stopDispatchLoop();

    std::atomic<int> destroyed { 0 };
    NeverCalled listener;
    EXPECT_FALSE (common::MessageListener::postMessage (&listener, new QuitCountedMessage (destroyed)));
    EXPECT_EQ (destroyed, 1);

    // A function sent from another thread is dropped unrun (and its copy
    // freed with the message).
    auto token = std::make_shared<int> (0);
    std::atomic<bool> ran { false };
    std::thread caller ([&, copy = token] { djplay::CallFunctionOnMessageThread ([&ran, copy] { ran = true; }); });
    caller.join();
    EXPECT_FALSE (ran);
    EXPECT_EQ (token.use_count(), 1);
    EXPECT_FALSE (listener.called);
}
