#pragma once

namespace deck
{

class JogMainViewController;

// The engine's reports of a control's new position, a deck button's new
// state and a deck button press, made changes of the deck screen: the
// tempo sliders and the crossfader follow a controller or the automix, the
// sync buttons light and synchronised decks show the sync ring, the slicer
// hides the waveform's edit controls, the headphone-cue buttons light, and
// the panels that follow the mixer's sliders are told, the colour-effect
// controls light while a deck's knob is off centre (the compact
// controller's pad following the knob up and down), and the sampler pads'
// states are kept for the pads' panels. Types and ids outside the tables
// change nothing.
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
        kFirstChannelFader = 5,
        kLastMixerSlider = 12,
        kHeadphoneMix = 15,
        kColourFxDeck1 = 16,
        kColourFxDeck2 = 17
    };
    // Deck button ids of updateDeckButtonState.
    enum ButtonId
    {
        kBeatSync = 2,
        kSlicer = 6,
        kFirstSamplerPad = 23, // pads 1..8
        kLastSamplerPad = 30,
        kHeadphoneCue = 31
    };
    // Deck button ids of updateDeckButtonPressed besides kBeatSync and kHeadphoneCue.
    static constexpr int kPlay = 0;
    static constexpr int kSyncRingTag = -92;

    static void updateSliderPos (JogMainViewController& screen, int type, float value);
    // `deck` 0 is deck 1, any other value deck 2; `state` 1 on, 0 off.
    static void updateDeckButtonState (JogMainViewController& screen, int deck, int buttonId, int state);
    // A press (pressed) of play, beat sync or headphone cue posts the lesson
    // notification of that button; a release and other ids nothing.
    static void updateDeckButtonPressed (JogMainViewController& screen, int deck, int buttonId, bool pressed);

private:
    static void syncChanged (JogMainViewController& screen, int deckIndex, bool on);
    static void slicerChanged (JogMainViewController& screen, int deckIndex, bool on);
    static void headphoneCueChanged (JogMainViewController& screen, int deckIndex, bool on);
    static void colourFxKnobMoved (JogMainViewController& screen, int deckIndex, float value);
    static void samplerPadChanged (JogMainViewController& screen, int deckIndex, int padId, int state);
};

} // namespace deck
