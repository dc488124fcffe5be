#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Platform/UI/AlertController.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace browser
{

// A track of a page's list as the analysis takes it: its identity and file.
struct MusicData
{
    AudioID audioID;
    juce::String filePath;
};

// "Analyse all" of a page: the tracks of the list that the library has not
// analysed yet go to the analysis queue two at a time, under an alert
// reading done/total with a cancel button. Each result (of any track) shows
// one more done and queues the next waiting track; the alert closes when
// nothing waits and every track this run queued has reported (finished or
// failed). Cancel, or a controller connecting, closes it and cancels every
// queued and running analysis.
//
// Threads: the main thread.
class AnalyzeAllTracks
{
public:
    // The library and analysis queue (the process's own unless replaced).
    struct Library
    {
        std::function<std::vector<AudioID>()> analyzedTracks;
        // The first one or two tracks, in one request.
        std::function<void (const std::vector<AudioID>&, const juce::StringArray&)> queueFirst;
        std::function<void (const AudioID&, const juce::String&)> queueNext;
        std::function<void()> cancelAll;
    };

    AnalyzeAllTracks();

    Library library;
    // The tracks still waiting, by unique id.
    std::map<std::uint64_t, MusicData> analyzingList;
    // The alert on screen (null when no run is on).
    std::shared_ptr<ui::AlertController> alertController;

    // Starts a run over the list, the alert presented by `presenter`.
    void analyzeAllTracks (const std::vector<MusicData>& list, ui::ViewController& presenter);
    void completeAnalyzeContentID (const AudioID& track) { updateAnalyzingMessageIfNeed (track); }
    void failAnalyzeContentID (const AudioID& track) { updateAnalyzingMessageIfNeed (track); }
    void updateAnalyzingMessageIfNeed (const AudioID& track);
    // Cancel, or a controller connected: the run ends and the queue is emptied.
    void cancel();

    int doneCount() const { return done; }
    int totalCount() const { return total; }
    static juce::String messageOf (int done, int total) { return juce::String (done) + "/" + juce::String (total); }

private:
    void show (bool animated, std::function<void()> completion = {});
    void close();

    ui::ViewController* presenter = nullptr;
    int done = 0, total = 0;
    // Queued by this run and not yet reported.
    std::set<std::uint64_t> outstanding;
};

} // namespace browser
