#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

namespace streaming
{

// Stands in for the streaming manager of the screens, which shows the
// download progress and loads a fetched track into its deck: it keeps the
// calls it gets, in order, for whoever drives the screens' part.
//
// Threads: any (the progress calls come on download threads); the list is
// locked.
class StreamingManagerStandIn
{
public:
    static StreamingManagerStandIn& sharedManager();

    struct Call
    {
        juce::String name; // "loadStreamingFile", "showProgress", ...
        int playerNumber = 0;
        juce::var songInfo;
        bool playFlag = false;
        double value = 0.0; // the progress, or the status
        juce::String message;
    };

    void loadStreamingFile (int playerNumber, const juce::var& songInfo, bool playFlag);
    void showProgress (int playerNumber);
    void hideProgress (int playerNumber);
    void progressValue (int playerNumber, double value);
    void progressMessage (int playerNumber, const juce::String& message);
    void errorStatus (int playerNumber, int status);

    // The calls so far, oldest first; the list starts again empty.
    std::vector<Call> takeCalls();

private:
    void add (Call call);

    std::mutex lock;
    std::vector<Call> calls;
};

} // namespace streaming
