/*
 * Checks how AnalyzerCallback passes results to its two kinds of observers, and that stored key
 * names lead back to their key codes. Screen delegates say through respondsTo what they take and
 * are called from the message queue, so that test sends from a second thread, joins it and then
 * pumps messages. Listeners are called directly when the sender is on the message thread. The
 * callback object is a singleton that outlives each test, so the tests remove the observers they
 * added.
 */
#include "Source/analysis/Pipeline/AnalyzerCallback.h"
#include "Source/analysis/Pipeline/CBeatAnalyzeThread.h"
#include "Source/analysis/Kernels/KeyDetector.h"
#include "Source/ComLib/DB/main/KeyNames.h"
#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <thread>

using analyzer::AnalysisScreenDelegate;
using analyzer::AnalyzerCallback;

namespace
{
class Screen : public AnalysisScreenDelegate
{
public:
    explicit Screen (bool values) : wantsValues (values) {}
    bool respondsTo (Operation operation) const override
    {
        // completeAnalyze is announced by every screen, the values only by one made with
        // wantsValues, so two screens in the same list can be sent different calls.
        return operation == Operation::completeAnalyze || (wantsValues && operation == Operation::updateAnalyzeDataValues);
    }
    void updateAnalyzeData (const AudioID* track, std::int32_t bpm, const juce::String& key, float, float) override
    {
        values.push_back (bpm);
        lastKey = key;
        lastId = track->uniqueId;
    }
    void completeAnalyze (const AudioID*) override { ++completed; }
    void failAnalyze (const AudioID*) override { ++failed; } // not announced: never called

    const bool wantsValues;
    std::vector<int> values;
    juce::String lastKey;
    std::int64_t lastId = 0;
    int completed = 0, failed = 0;
};

// Writes its name into a log that several listeners share, which shows their order. log has to be
// set before the first call, as completeAnalyze does not test it for null.
class Listener : public analyzer::AnalyzerListener
{
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    bool removeSelf = false;

    void updateWholewaveData (const AudioID&, const juce::String&, const db::sWholeWaveInfo*, std::int32_t,
                              std::int32_t) override {}
    void updateSongStructData (const AudioID&, const juce::String&, const db::SongStructInfo&) override {}
    void updateAnalyzeData (const AudioID&, const juce::String&, const db::sBeatInfo*, std::uint64_t) override {}
    void updateBeatInfoData (const AudioID&, const juce::String&, const db::sBeatInfo*, std::uint64_t,
                             std::int32_t) override {}
    void updateAnalyzeData (const AudioID&, const juce::String&, std::int32_t, const juce::String&, float,
                            float) override {}
    void completeAnalyze (const AudioID&, const juce::String&) override
    {
        log->push_back (name);
        // Done after the name is logged and while the callback is still going through its
        // listeners.
        if (removeSelf)
            AnalyzerCallback::getInstance().removeListener (this);
    }
    void failAnalyze (const AudioID&, const juce::String&) override {}
};
} // namespace

TEST (AnalyzerCallback, EachDelegateGetsItsOwnCallOnTheMainThread)
{
    auto& callback = AnalyzerCallback::getInstance();
    Screen both (true), completeOnly (false);
    callback.addDelegate (&both);
    callback.addDelegate (&both); // held once
    callback.addDelegate (&completeOnly);

    AudioID track;
    track.uniqueId = 99;
    std::thread database ([&] {
        callback.updateAnalyzeData (track, "/t.wav", 12800, "Am", 1.5f, 0.9f);
        callback.completeAnalyze (track, "/t.wav");
        callback.failAnalyze (track, "/t.wav");
    });
    database.join();
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return both.completed == 1 && completeOnly.completed == 1; }));
    // One value and not two, although the screen was added twice.
    EXPECT_EQ (both.values, std::vector<int> { 12800 });
    EXPECT_EQ (both.lastKey, "Am");
    EXPECT_EQ (both.lastId, 99);
    EXPECT_TRUE (completeOnly.values.empty());
    EXPECT_EQ (both.failed + completeOnly.failed, 0);

    // A delegate removed before its queued call is not called.
    std::thread late ([&] { callback.completeAnalyze (track, "/t.wav"); });
    // Joined before the removal, so that the call is already queued when the delegate goes.
    late.join();
    callback.removeDelegate (&completeOnly);
    // Once the other screen has had its second call, the round has been delivered, and the count
    // of the removed one can be judged.
    testkit::pumpMessagesUntil ([&] { return both.completed == 2; });
    EXPECT_EQ (completeOnly.completed, 1);
    callback.removeDelegate (&both);
}

TEST (AnalyzerCallback, ListenersCalledLastFirstAndMayRemoveThemselves)
{
    auto& callback = AnalyzerCallback::getInstance();
    std::vector<std::string> log;
    Listener a, b, c;
    a.name = "a";
    b.name = "b";
    c.name = "c";
    a.log = b.log = c.log = &log;
    b.removeSelf = true;
    callback.addListener (&a);
    callback.addListener (&b);
    callback.addListener (&c);

    AudioID track;
    // On the message thread the listeners have run before the call returns.
    callback.completeAnalyze (track, "/t.wav");
    // b takes itself out during this round, and a, which comes after it, still gets its turn.
    EXPECT_EQ (log, (std::vector<std::string> { "c", "b", "a" }));
    callback.completeAnalyze (track, "/t.wav");
    // The log is not cleared, so the second round adds c and a to the first three names.
    EXPECT_EQ (log, (std::vector<std::string> { "c", "b", "a", "c", "a" }));
    callback.removeListener (&a);
    callback.removeListener (&c);
}

TEST (KeyCodes, StoredKeyNamesComeBackAsTheirKeyCodes)
{
    // Goes full circle for each of the 24 keys: code to name, name to index, index back to code.
    for (int code = 0; code < 24; ++code)
        EXPECT_EQ (analyzer::keyCodeOfWheelPosition (db::keyNameToIndex (KeyDetector::keyName (code))), code);
    // Valid positions are 0 to 23; the values just outside on either side give -1.
    EXPECT_EQ (analyzer::keyCodeOfWheelPosition (-1), -1);
    EXPECT_EQ (analyzer::keyCodeOfWheelPosition (24), -1);
}
