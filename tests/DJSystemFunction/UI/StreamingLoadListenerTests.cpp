// The deck side's receiver of fetched streamed tracks hands a type-11
// message and the download's progress on to the streaming manager, and a
// download that reports after it is gone reaches nobody.
#include "Source/DJSystemFunction/UI/StreamingInfoMessage.h"
#include "Source/DJSystemFunction/UI/StreamingLoadListener.h"
#include "Source/DJSystemFunction/UI/StreamingManagerStandIn.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// The message is handed to postMessage, which takes ownership, so the tests never delete it.
juce::Message* infoMessage (int type, int player, const juce::var& song, bool play)
{
    auto* message = new streaming::StreamingInfoMessage();
    message->type = type;
    message->filePath = "/cache/track.mp3";
    message->playerNumber = player;
    message->songInfo = song;
    message->playFlag = play;
    return message;
}

// Carries none of the streaming fields; it checks that the listener passes over messages of a
// foreign class.
class OtherMessage : public juce::Message
{
};
} // namespace

TEST (StreamingLoadListener, AFetchedTrackReachesItsDeckOnce)
{
    auto& manager = streaming::StreamingManagerStandIn::sharedManager();
    // The manager is shared between tests, so calls left from earlier ones are dropped before
    // counting.
    manager.takeCalls();
    auto* listener = streaming::StreamingLoadListener::getInstance();
    ASSERT_NE (listener, nullptr);
    EXPECT_EQ (streaming::StreamingLoadListener::getInstance(), listener);

    // The reference held here keeps the object alive until the end, so its address can be compared
    // with the one the manager received.
    juce::DynamicObject::Ptr song (new juce::DynamicObject());
    song->setProperty ("name", "Fetched");
    // Of the three messages only this one, with type 11, may reach the manager. Delivery is
    // asynchronous, hence the pumping before the calls are read.
    listener->postMessage (infoMessage (11, 1, juce::var (song.get()), true));
    listener->postMessage (infoMessage (12, 1, juce::var (song.get()), true));
    listener->postMessage (new OtherMessage());
    testkit::pumpMessages (100);

    const auto calls = manager.takeCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].name, "loadStreamingFile");
    EXPECT_EQ (calls[0].playerNumber, 1);
    EXPECT_EQ (calls[0].songInfo.getDynamicObject(), song.get());
    EXPECT_TRUE (calls[0].playFlag);
    delete listener;
}

TEST (StreamingLoadListener, ProgressFromADownloadThreadStopsWithTheListener)
{
    auto& manager = streaming::StreamingManagerStandIn::sharedManager();
    manager.takeCalls();
    auto* listener = streaming::StreamingLoadListener::getInstance();
    juce::WeakReference<streaming::StreamingProgressInterface> progress (listener);
    // The thread holds its own copy of the weak reference and looks it up before use, as a
    // download that may outlive the listener has to.
    std::thread download ([progress] {
        if (auto* face = progress.get())
        {
            face->showProgress (2);
            face->progressValue (2, 0.5);
            face->errorStatus (2, 7);
        }
    });
    // No messages are pumped between the join and the reading of the calls, so progress has to be
    // handed on directly, not through the message queue.
    download.join();
    const auto calls = manager.takeCalls();
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[1].name, "progressValue");
    EXPECT_EQ (calls[1].value, 0.5);
    // The error code 7 arrives in the same value field as the progress, as a floating-point
    // number.
    EXPECT_EQ (calls[2].value, 7.0);

    delete listener;
    EXPECT_EQ (progress.get(), nullptr);
    // Deleting the listener cleared the weak reference, so this branch is not entered and the
    // manager records nothing.
    if (auto* face = progress.get())
        face->hideProgress (2);
    EXPECT_TRUE (manager.takeCalls().empty());
    // A new fetch makes a new listener.
    auto* again = streaming::StreamingLoadListener::getInstance();
    // Only non-null is checked, since a new listener may be given the deleted one's address.
    ASSERT_NE (again, nullptr);
    delete again;
}
