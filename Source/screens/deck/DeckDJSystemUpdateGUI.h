#pragma once

namespace deck
{

class JogMainViewController;

// The engine's reports of a control's new position, a deck button's new
// state and a deck button press, made changes of the deck screen: the
// tempo sliders and the crossfader follow a controller or the automix, the
// sync buttons light and synchronised decks show the sync ring, the slicer
// hides the waveform's edit controls, the headphone-cue buttons light, and
// the panels that follow the mixer's sliders are told.
//
// A report comes whatever moved the control: a controller, the automix or
// the screen itself.
//
// Threads: the main thread only (the bridge's callback delivers there).
class DeckDJSystemUpdateGUI
{
public:
    // Control types of updateSliderPos.
    enum SliderType
    {
        kTempoDeck1 = 0,
        kTempoDeck2 = 1,
        kCrossFader = 2,
        kFirstMixerSlider = 3, // trims, channel faders, isolator bands up to 12
        kLastMixerSlider = 12,
        kHeadphoneMix = 15
    };
    // Deck button ids of updateDeckButtonState.
    enum ButtonId
    {
        kBeatSync = 2,
        kSlicer = 6,
        kHeadphoneCue = 31
    };
    static constexpr int kSyncRingTag = -92;

    static void updateSliderPos (JogMainViewController& screen, int type, float value);
    // `deck` 0 is deck 1, any other value deck 2; `state` 1 on, 0 off.
    static void updateDeckButtonState (JogMainViewController& screen, int deck, int buttonId, int state);

private:
    static void syncChanged (JogMainViewController& screen, int deckIndex, bool on);
    static void slicerChanged (JogMainViewController& screen, int deckIndex, bool on);
    static void headphoneCueChanged (JogMainViewController& screen, int deckIndex, bool on);
};

} // namespace deck
