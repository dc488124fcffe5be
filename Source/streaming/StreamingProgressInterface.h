#pragma once

#include <juce_core/juce_core.h>

namespace streaming
{

// What a streaming service's download tells the deck side while it fetches a
// track. Download threads hold it only by weak reference, which turns null
// once the receiver is gone.
//
// Threads: the operations run on the download threads.
class StreamingProgressInterface
{
public:
    virtual ~StreamingProgressInterface() { masterReference.clear(); }

    virtual void showProgress (int /*playerNumber*/) {}
    virtual void hideProgress (int /*playerNumber*/) {}
    virtual void progressValue (int /*playerNumber*/, double /*progress*/) {}
    virtual void progressMessage (int /*playerNumber*/, const juce::String& /*message*/) {}
    virtual void errorStatus (int /*playerNumber*/, int /*status*/) {}

private:
    friend class juce::WeakReference<StreamingProgressInterface>;
    juce::WeakReference<StreamingProgressInterface>::Master masterReference;
};

} // namespace streaming
