// The deck side's receiver of fetched streamed tracks hands a type-11
// message and the download's progress on to the shared streaming facade,
// which tells the deck screen; a download that reports after the listener or
// the facade is gone reaches nobody.
#include "DeckDelegate.h"
#include "FacadeFixture.h"

#include "Source/streaming/Facade/StreamingInfoMessage.h"
#include "Source/streaming/Facade/StreamingLoadListener.h"
#include "Source/streaming/StreamingManager.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using streamingtest::Facade;
using streamingtest::ScriptedService;

// A message class of no interest to the listener. It is posted next to the real ones to show that
// an unrelated type leaves the deck's calls unchanged.
class OtherMessage : public juce::Message
{
};

// The registry's Beatport slot holds a scripted service for this program.
ScriptedService& registryService()
{
    // The static initialiser runs on the first call, so the tests in this program share one
    // installed service. Ownership moves to the manager; the raw pointer kept here is just for
    // scripting and inspection.
    static auto* service = [] {
        auto made = std::make_unique<ScriptedService>();
        auto* held = made.get();
        streaming::StreamingManager::getInstance().installService (streaming::StreamingManager::beatportService, std::move (made));
        return held;
    }();
    return *service;
}
} // namespace

TEST (StreamingLoadListener, AFetchedTrackReachesItsDeckOnce)
{
    // The scripted service has to sit in its slot before sharedManager() may build the facade,
    // because the facade registers itself with the service, as the listener count below shows.
    auto& service = registryService();
    auto& facade = Facade::sharedManager();
    EXPECT_EQ (&Facade::sharedManager(), &facade);
    EXPECT_EQ (service.getNumListeners(), 1);
    streamingtest::DeckDelegate deck;
    // The deck is a local object, so the facade has to be detached from it before the test
    // returns.
    facade.setDelegate (&deck);

    const auto song = streamingtest::streamedSong (2, 7, "/v4/catalog/tracks/7/");
    facade.requestDownlaod (Facade::beatport, song, 1, true);
    auto* listener = streaming::StreamingLoadListener::getInstance();
    ASSERT_NE (listener, nullptr);
    EXPECT_EQ (streaming::StreamingLoadListener::getInstance(), listener);
    EXPECT_EQ (service.lastTarget, listener);
    EXPECT_EQ (service.lastSink, listener);

    // Of the three messages one loads a track: the service's completion. The second names the same
    // song but has type 12, and the third is not a streaming message. The expected "load 1 play"
    // carries the deck number and the play flag of the request.
    listener->postMessage (service.lastCompletion.get());
    listener->postMessage (new streaming::StreamingInfoMessage (12, song->filePath, 1, song, true));
    listener->postMessage (new OtherMessage());
    // postMessage only queues, so nothing reaches the deck until the queue is pumped here.
    testkit::pumpMessages (100);
    EXPECT_EQ (deck.calls, juce::StringArray ("load 1 play"));
    ASSERT_EQ (deck.loaded.size(), 1u);
    EXPECT_EQ (deck.loaded[0], song);

    // Cancelled for another track: its completion loads nothing.
    facade.cancelDownloadIfNeed (nullptr, 1);
    listener->postMessage (service.lastCompletion.get());
    testkit::pumpMessages (100);
    EXPECT_EQ (deck.calls.size(), 1);
    facade.setDelegate (nullptr);
    // Deleting the listener lets the next test's getInstance() make a fresh one.
    delete listener;
}

TEST (StreamingLoadListener, ProgressFromADownloadThreadStopsWithTheListener)
{
    registryService();
    auto& facade = Facade::sharedManager();
    streamingtest::DeckDelegate deck;
    facade.setDelegate (&deck);
    auto* listener = streaming::StreamingLoadListener::getInstance();
    // The weak reference turns null once the listener is deleted, so a download thread can test it
    // before each use instead of keeping a raw pointer.
    juce::WeakReference<streaming::StreamingProgressInterface> progress (listener);
    std::thread download ([progress] {
        if (auto* face = progress.get())
        {
            face->showProgress (2);
            face->progressValue (2, 0.5);
            // Four calls go in and three come out: the message text is not passed to the deck,
            // while show, progress and hide arrive in order.
            face->progressMessage (2, "dropped");
            face->hideProgress (2);
        }
    });
    download.join();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return deck.calls.size() == 3; }));
    EXPECT_EQ (deck.calls, juce::StringArray ({ "show 2", "progress 2 0.5", "hide 2" }));
    EXPECT_TRUE (deck.onMainThread);

    delete listener;
    EXPECT_EQ (progress.get(), nullptr);
    // A new fetch makes a new listener.
    auto* again = streaming::StreamingLoadListener::getInstance();
    ASSERT_NE (again, nullptr);
    delete again;
    facade.setDelegate (nullptr);
}

TEST (StreamingLoadListener, AReleasedFacadeLeavesItsServicesAndHearsNothingMore)
{
    auto& service = registryService();
    auto& facade = Facade::sharedManager();
    streamingtest::DeckDelegate deck;
    facade.setDelegate (&deck);
    const auto song = streamingtest::streamedSong (2, 8, "/v4/catalog/tracks/8/");
    facade.requestDownlaod (Facade::beatport, song, 1, false);
    auto* listener = streaming::StreamingLoadListener::getInstance();
    std::thread download ([listener] { listener->showProgress (1); }); // queued for the main thread
    download.join();
    // The release comes before any pumping, so the queued showProgress and the completion posted
    // below are both delivered when no facade is left to pass them on.
    Facade::releaseSharedManager();
    // existingManager() reports the facade without creating one, which makes it the right question
    // after a release.
    EXPECT_EQ (Facade::existingManager(), nullptr);
    // The count falls from one to zero because the facade takes itself off the service, which
    // lives on in the registry.
    EXPECT_EQ (service.getNumListeners(), 0);
    listener->postMessage (service.lastCompletion.get());
    testkit::pumpMessages (100);
    EXPECT_TRUE (deck.calls.isEmpty());
    delete listener;
}
