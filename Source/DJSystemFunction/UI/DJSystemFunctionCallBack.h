#pragma once

#include "DJSystemFunctionDelegate.h"

#include <functional>
#include <memory>
#include <mutex>

namespace djplay
{

// The one way from the bridge to the screens: each operation becomes the
// delegate's operation of the same name, run on the message thread (at once
// when the caller is the message thread, else queued in the order of the
// calls). The two onZoom forms run on the caller's thread.
//
// A queued delivery holds only a weak reference to the callback object's
// shared state, so a delivery that arrives after the callback object was
// deleted does nothing; the delegate is read when the delivery runs, under
// the delegate's monitor (a recursive mutex, held around every delivery, so
// a zoom frame and a main-thread message never run in the delegate at once,
// and a delegate operation may raise a further message on the same thread).
//
// Threads: operations from any thread but the audio thread (queuing
// allocates); setDelegate and destruction on the message thread.
class DJSystemFunctionCallBack
{
public:
    DJSystemFunctionCallBack();
    virtual ~DJSystemFunctionCallBack();

    // Not owned; null silences every message (a queued one included).
    void setDelegate (DJSystemFunctionDelegate* delegate);
    DJSystemFunctionDelegate* getDelegate() const;

    void loadedTrackChanged (int deck, const AudioID& id, const juce::String& url);
    void updateSliderPos (int slider, float pos);
    void updateDeckButtonState (int deck, int buttonId, int state);
    void updateDeckButtonPressed (int deck, int buttonId, bool pressed);
    void updatePadButtonPressed (int deck, int padEventId);
    void updateJogZoomWaveView (int deck, bool show);
    void notifyUpdatePadFx (int deck);
    void notifySyncWaveRange (int deck);
    void notifyUpdateBeatGrid (int deck);
    void notifyChangeRecordingState (bool recording, const juce::String& filePath, int result);
    void notifyUpdateRecordingTime (int ms);
    void updateLoopPoint (int deck, int in, int out, int total, bool active, int numerator, int denominator);
    void updateCurrentCuePoint (int deck, int in, int out, int total);
    void updateHotCue (int deck, int hotCue, int in, int out, int colour);
    void updatePhrase (int deck, bool clear, int count, int genre, int phraseId, int startPos, int songEndPos);
    void updatePointSync (int masterDeck, int masterPointMs, int slaveDeck, int slavePointMs);
    void notifyEndAutoCrossFaderControl();
    void notifyChangeConnectedDevice (const juce::String& name, bool connected);
    void notifyDetectOtherDevice (const juce::String& name);
    void notifyChangeAudioRouting();
    void notifyMidiNote (int elementCode, bool on, int player);
    void notifyMidiCC (int elementCode, int value, int player);
    void onZoom (int count, int shift0, const int* const* arrays0, int shift1, const int* const* arrays1);
    void onZoom (int deck, int shift, const int* const* arrays, int count);
    void onZoomPos (int deck, const int* positions, int count);
    void notifyFWUpdateStatus (int status);
    void notifyFWUpdateProgress (float progress);
    void notifyFWVersion (int version);
    void notifyPlayPositionEdgeReached (int deck);

private:
    struct Shared
    {
        std::recursive_mutex monitor; // the delegate's monitor
        DJSystemFunctionDelegate* delegate = nullptr; // guarded by monitor
    };
    using Call = std::function<void (DJSystemFunctionDelegate&)>;

    // On the message thread: runs `call` with the delegate of that moment.
    void deliver (Call call);
    // On the caller's thread, without wrapping the call (nothing allocated).
    template <typename Function>
    void deliverHere (Function&& call)
    {
        const std::lock_guard<std::recursive_mutex> lock (shared->monitor);
        if (shared->delegate != nullptr)
            call (*shared->delegate);
    }
    static void run (Shared& shared, const Call& call);

    std::shared_ptr<Shared> shared;
};

} // namespace djplay
