#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"

#include <juce_core/juce_core.h>

namespace djplay
{

// What the screens hear from the bridge: 29 operations, each optional (the
// defaults do nothing), in the order of the screen protocol. A text argument
// is an empty string where the screen would get nil.
//
// Threads: every operation is called on the message thread, except the two
// onZoom forms, which come on the thread that delivers a zoom frame; the
// callback object never runs two operations of one delegate at once.
class DJSystemFunctionDelegate
{
public:
    virtual ~DJSystemFunctionDelegate() = default;

    virtual void loadedTrackChanged (int /*deck*/, const AudioID& /*id*/, const juce::String& /*url*/) {}
    virtual void updateSliderPos (int /*slider*/, float /*pos*/) {}
    virtual void updateDeckButtonState (int /*deck*/, int /*buttonId*/, int /*state*/) {}
    virtual void updateDeckButtonPressed (int /*deck*/, int /*buttonId*/, bool /*pressed*/) {}
    virtual void updatePadButtonPressed (int /*deck*/, int /*padEventId*/) {}
    virtual void updateJogZoomWaveView (int /*deck*/, bool /*show*/) {}
    virtual void notifyUpdatePadFx (int /*deck*/) {}
    virtual void notifySyncWaveRange (int /*deck*/) {}
    virtual void notifyUpdateBeatGrid (int /*deck*/) {}
    virtual void notifyChangeRecordingState (bool /*recording*/, const juce::String& /*filePath*/, int /*result*/) {}
    virtual void notifyUpdateRecordingTime (int /*ms*/) {}
    virtual void updateLoopPoint (int /*deck*/, int /*in*/, int /*out*/, int /*total*/, bool /*active*/, int /*numerator*/,
                                  int /*denominator*/) {}
    virtual void updateCurrentCuePoint (int /*deck*/, int /*in*/, int /*out*/, int /*total*/) {}
    virtual void updateHotCue (int /*deck*/, int /*hotCue*/, int /*in*/, int /*out*/, int /*colour*/) {}
    virtual void updatePhrase (int /*deck*/, bool /*clear*/, int /*count*/, int /*genre*/, int /*phraseId*/, int /*startPos*/,
                               int /*songEndPos*/) {}
    virtual void updatePointSync (int /*masterDeck*/, int /*masterPointMs*/, int /*slaveDeck*/, int /*slavePointMs*/) {}
    virtual void notifyEndAutoCrossFaderControl() {}
    virtual void notifyChangeConnectedDevice (const juce::String& /*name*/, bool /*connected*/) {}
    virtual void notifyDetectOtherDevice (const juce::String& /*name*/) {}
    virtual void notifyChangeAudioRouting() {}
    virtual void notifyMidiNote (int /*elementCode*/, bool /*on*/, int /*player*/) {}
    virtual void notifyMidiCC (int /*elementCode*/, int /*value*/, int /*player*/) {}
    // One zoom frame of both decks (the one-deck form: of `deck` only). For
    // each deck its shift (held first column minus new first column: the
    // columns already shown move by it; 0 when all are new) and eight
    // arrays, valid only during the call: monoMax, monoMin, hpn, low, mid,
    // high and beat (1..4 at a beat's column, else 0) of N entries, N the
    // deck's view size given to DJSystemFunction::setWaveViewSize; then pos,
    // the `count` (16) markers of WaveZoom (play position, window's first
    // and last ms, zoom, slicer units and boundaries, play column).
    virtual void onZoom (int /*count*/, int /*shift0*/, const int* const* /*arrays0*/, int /*shift1*/,
                         const int* const* /*arrays1*/) {}
    virtual void onZoom (int /*deck*/, int /*shift*/, const int* const* /*arrays*/, int /*count*/) {}
    virtual void onZoomPos (int /*deck*/, const int* /*positions*/, int /*count*/) {}
    virtual void notifyFWUpdateStatus (int /*status*/) {}
    virtual void notifyFWUpdateProgress (float /*progress*/) {}
    virtual void notifyFWVersion (int /*version*/) {}
    virtual void notifyPlayPositionEdgeReached (int /*deck*/) {}
};

} // namespace djplay
