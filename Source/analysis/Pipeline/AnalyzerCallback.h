#pragma once

#include "AnalysisScreenDelegate.h"
#include "AnalyzerListener.h"

#include "Source/Common/Locks/PriorityInheritanceMutex.h"

#include <mutex>
#include <vector>

namespace analyzer
{

// Carries analysis results from the thread that has them (the library's
// database thread, or the message thread after a beat-grid edit) to the
// screens' delegates and to the UI listeners. Every result is copied: each
// delegate gets its own copy, handed to it on the main thread under its
// object lock (only when it responds to the operation), and the listeners
// share one copy, called on the message thread under the listener lock.
// Nothing is returned to the caller.
//
// Threads: the update methods on any thread but the audio thread; delegates
// are added and removed on the main thread, listeners on any thread. The
// delegate list has a lock of its own, since the update methods read it on
// the database thread while the main thread changes it.
class AnalyzerCallback
{
public:
    static constexpr std::int32_t kColumns = db::kWholeWaveColumns;

    static AnalyzerCallback& getInstance();

    // A delegate is held at most once; one removed before a queued result
    // reaches it is not called.
    void addDelegate (AnalysisScreenDelegate* delegate);
    void removeDelegate (AnalysisScreenDelegate* delegate);
    void addListener (AnalyzerListener* listener);
    void removeListener (AnalyzerListener* listener);

    // `total` is not used: 1200 is passed on.
    void updateWholewaveData (const AudioID& track, const juce::String& location, const db::sWholeWaveInfo* columns,
                              std::int32_t count, std::int32_t total);
    // `info` may be null: the delegates then get no phrases and zero values.
    void updateSongStructData (const AudioID& track, const juce::String& location, const db::SongStructInfo* info);
    void updateAnalyzeData (const AudioID& track, const juce::String& location, const db::sBeatInfo* entries,
                            std::uint64_t count);
    void updateBeatInfoData (const AudioID& track, const juce::String& location, const db::sBeatInfo* entries,
                             std::uint64_t count, std::int32_t status);
    void updateAnalyzeData (const AudioID& track, const juce::String& location, std::int32_t bpm, const char* key,
                            float gain, float peak);
    void completeAnalyze (const AudioID& track, const juce::String& location);
    void failAnalyze (const AudioID& track, const juce::String& location);

private:
    AnalyzerCallback() = default;

    using Operation = AnalysisScreenDelegate::Operation;
    template <typename Call>
    void toDelegates (Operation operation, const Call& makeBlock);
    template <typename Call>
    void toListeners (Call&& call);
    bool isRegistered (AnalysisScreenDelegate* delegate);

    std::mutex delegatesLock;
    std::vector<AnalysisScreenDelegate*> delegates;
    vqxfrm::PriorityInheritanceMutex listenersLock { vqxfrm::PriorityInheritanceMutex::Kind::recursive };
    std::vector<AnalyzerListener*> listeners;
};

} // namespace analyzer
