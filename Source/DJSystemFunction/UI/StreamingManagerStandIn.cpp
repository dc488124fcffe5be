/*
 * Records streaming calls without carrying them out. Each operation packs its name and arguments
 * into a Call, with neutral values for the fields it does not use; add appends it to `calls` under
 * `lock`, and takeCalls hands over the list in call order.
 */
#include "StreamingManagerStandIn.h"

namespace streaming
{

StreamingManagerStandIn& StreamingManagerStandIn::sharedManager()
{
    // Built on the first call; the language makes that initialisation thread-safe.
    static StreamingManagerStandIn manager;
    return manager;
}

void StreamingManagerStandIn::loadStreamingFile (int playerNumber, const juce::var& songInfo, bool playFlag)
{
    add ({ "loadStreamingFile", playerNumber, songInfo, playFlag, 0.0, {} });
}

void StreamingManagerStandIn::showProgress (int playerNumber)
{
    add ({ "showProgress", playerNumber, {}, false, 0.0, {} });
}

void StreamingManagerStandIn::hideProgress (int playerNumber)
{
    add ({ "hideProgress", playerNumber, {}, false, 0.0, {} });
}

void StreamingManagerStandIn::progressValue (int playerNumber, double value)
{
    add ({ "progressValue", playerNumber, {}, false, value, {} });
}

void StreamingManagerStandIn::progressMessage (int playerNumber, const juce::String& message)
{
    add ({ "progressMessage", playerNumber, {}, false, 0.0, message });
}

void StreamingManagerStandIn::errorStatus (int playerNumber, int status)
{
    // The status shares the numeric field with progressValue's value, so the recorded name tells
    // which it is.
    add ({ "errorStatus", playerNumber, {}, false, (double) status, {} });
}

std::vector<StreamingManagerStandIn::Call> StreamingManagerStandIn::takeCalls()
{
    const std::lock_guard<std::mutex> held (lock);
    // Taking and emptying happen under one lock, so a call added meanwhile lands in the next batch
    // and is neither lost nor returned twice.
    return std::exchange (calls, {});
}

void StreamingManagerStandIn::add (Call call)
{
    const std::lock_guard<std::mutex> held (lock);
    calls.push_back (std::move (call));
}

} // namespace streaming
