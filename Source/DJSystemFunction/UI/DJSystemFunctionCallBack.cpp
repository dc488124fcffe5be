/*
 * Carries each notification from the engine side to one screen delegate. A member function packs
 * its arguments into a closure, and deliver either runs it at once on the message thread or queues
 * it there. Zoom data takes the other path, deliverHere, and runs on the caller's thread without
 * being copied. Both paths meet in the shared state, whose monitor is held while the delegate is
 * read and for the whole call into it.
 */
#include "DJSystemFunctionCallBack.h"

#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"

namespace djplay
{

DJSystemFunctionCallBack::DJSystemFunctionCallBack() : shared (std::make_shared<Shared>()) {}

// Clearing the delegate first waits for a zoom call still inside it on another thread. It also
// empties the state for a queued closure that has already turned its weak reference into a strong
// one.
DJSystemFunctionCallBack::~DJSystemFunctionCallBack()
{
    setDelegate (nullptr);
}

// Called from outside a delivery, this returns only after an operation running on another thread
// has left the old delegate. Called from within a delegate operation, the recursive monitor lets
// it through, and that operation is still on the stack afterwards.
void DJSystemFunctionCallBack::setDelegate (DJSystemFunctionDelegate* delegate)
{
    const std::lock_guard<std::recursive_mutex> lock (shared->monitor);
    shared->delegate = delegate;
}

// The monitor covers only the read, so the pointer may already be replaced when the caller uses
// it.
DJSystemFunctionDelegate* DJSystemFunctionCallBack::getDelegate() const
{
    const std::lock_guard<std::recursive_mutex> lock (shared->monitor);
    return shared->delegate;
}

// Static, with the state passed in, so that a queued closure needs no pointer to the callback
// object.
void DJSystemFunctionCallBack::run (Shared& state, const Call& call)
{
    const std::lock_guard<std::recursive_mutex> lock (state.monitor);
    if (state.delegate != nullptr)
        call (*state.delegate);
}

void DJSystemFunctionCallBack::deliver (Call call)
{
    // Running at once can overtake the queue: if a worker has queued a slider update and the
    // message thread then reports a loaded track, the delegate hears of the track first.
    if (isMessageThread())
    {
        run (*shared, call);
        return;
    }
    // Capture the weak reference, not this, as the object may be gone when the closure runs. The
    // strong reference from lock() keeps the monitor alive until run has released it.
    CallFunctionOnMessageThread ([weak = std::weak_ptr<Shared> (shared), call = std::move (call)] {
        if (const auto state = weak.lock())
            run (*state, call);
    });
}

void DJSystemFunctionCallBack::loadedTrackChanged (int deck, const AudioID& id, const juce::String& url)
{
    // The [=] copies the id and the string behind the reference parameters, which a queued call
    // outlives. Using a member of this class in such a closure would capture this and defeat the
    // weak reference.
    deliver ([=] (DJSystemFunctionDelegate& d) { d.loadedTrackChanged (deck, id, url); });
}

void DJSystemFunctionCallBack::updateSliderPos (int slider, float pos)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.updateSliderPos (slider, pos); });
}

void DJSystemFunctionCallBack::updateDeckButtonState (int deck, int buttonId, int state)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.updateDeckButtonState (deck, buttonId, state); });
}

void DJSystemFunctionCallBack::updateDeckButtonPressed (int deck, int buttonId, bool pressed)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.updateDeckButtonPressed (deck, buttonId, pressed); });
}

void DJSystemFunctionCallBack::updatePadButtonPressed (int deck, int padEventId)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.updatePadButtonPressed (deck, padEventId); });
}

void DJSystemFunctionCallBack::updateJogZoomWaveView (int deck, bool show)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.updateJogZoomWaveView (deck, show); });
}

void DJSystemFunctionCallBack::notifyUpdatePadFx (int deck)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.notifyUpdatePadFx (deck); });
}

void DJSystemFunctionCallBack::notifySyncWaveRange (int deck)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.notifySyncWaveRange (deck); });
}

void DJSystemFunctionCallBack::notifyUpdateBeatGrid (int deck)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.notifyUpdateBeatGrid (deck); });
}

void DJSystemFunctionCallBack::notifyChangeRecordingState (bool recording, const juce::String& filePath, int result)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.notifyChangeRecordingState (recording, filePath, result); });
}

// Nothing here merges calls: ten made off the message thread queue ten deliveries.
void DJSystemFunctionCallBack::notifyUpdateRecordingTime (int ms)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.notifyUpdateRecordingTime (ms); });
}

void DJSystemFunctionCallBack::updateLoopPoint (int deck, int in, int out, int total, bool active, int numerator,
                                                int denominator)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.updateLoopPoint (deck, in, out, total, active, numerator, denominator); });
}

void DJSystemFunctionCallBack::updateCurrentCuePoint (int deck, int in, int out, int total)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.updateCurrentCuePoint (deck, in, out, total); });
}

void DJSystemFunctionCallBack::updateHotCue (int deck, int hotCue, int in, int out, int colour)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.updateHotCue (deck, hotCue, in, out, colour); });
}

void DJSystemFunctionCallBack::updatePhrase (int deck, bool clear, int count, int genre, int phraseId, int startPos,
                                             int songEndPos)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.updatePhrase (deck, clear, count, genre, phraseId, startPos, songEndPos); });
}

void DJSystemFunctionCallBack::updatePointSync (int masterDeck, int masterPointMs, int slaveDeck, int slavePointMs)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.updatePointSync (masterDeck, masterPointMs, slaveDeck, slavePointMs); });
}

void DJSystemFunctionCallBack::notifyEndAutoCrossFaderControl()
{
    deliver ([] (DJSystemFunctionDelegate& d) { d.notifyEndAutoCrossFaderControl(); });
}

void DJSystemFunctionCallBack::notifyChangeConnectedDevice (const juce::String& name, bool connected)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.notifyChangeConnectedDevice (name, connected); });
}

void DJSystemFunctionCallBack::notifyDetectOtherDevice (const juce::String& name)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.notifyDetectOtherDevice (name); });
}

void DJSystemFunctionCallBack::notifyChangeAudioRouting()
{
    deliver ([] (DJSystemFunctionDelegate& d) { d.notifyChangeAudioRouting(); });
}

void DJSystemFunctionCallBack::notifyMidiNote (int elementCode, bool on, int player)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.notifyMidiNote (elementCode, on, player); });
}

void DJSystemFunctionCallBack::notifyMidiCC (int elementCode, int value, int player)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.notifyMidiCC (elementCode, value, player); });
}

// Only the pointers are captured, not the arrays. That is enough because deliverHere returns after
// the delegate has finished; through deliver, a queued frame could read arrays already reused or
// freed.
void DJSystemFunctionCallBack::onZoom (int count, int shift0, const int* const* arrays0, int shift1, const int* const* arrays1)
{
    deliverHere ([=] (DJSystemFunctionDelegate& d) { d.onZoom (count, shift0, arrays0, shift1, arrays1); });
}

void DJSystemFunctionCallBack::onZoom (int deck, int shift, const int* const* arrays, int count)
{
    deliverHere ([=] (DJSystemFunctionDelegate& d) { d.onZoom (deck, shift, arrays, count); });
}

// Also runs on the caller's thread, since positions is passed on uncopied.
void DJSystemFunctionCallBack::onZoomPos (int deck, const int* positions, int count)
{
    deliverHere ([=] (DJSystemFunctionDelegate& d) { d.onZoomPos (deck, positions, count); });
}

// The status is captured at the call, so a late delivery reports the value of that moment.
void DJSystemFunctionCallBack::notifyFWUpdateStatus (int status)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.notifyFWUpdateStatus (status); });
}

void DJSystemFunctionCallBack::notifyFWUpdateProgress (float progress)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.notifyFWUpdateProgress (progress); });
}

void DJSystemFunctionCallBack::notifyFWVersion (int version)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.notifyFWVersion (version); });
}

void DJSystemFunctionCallBack::notifyPlayPositionEdgeReached (int deck)
{
    deliver ([=] (DJSystemFunctionDelegate& d) { d.notifyPlayPositionEdgeReached (deck); });
}

} // namespace djplay
