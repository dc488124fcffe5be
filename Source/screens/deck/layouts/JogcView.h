#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/GestureRecognizer.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Slider.h"
#include "Source/Platform/UI/Timer.h"

#include <array>
#include <memory>

namespace deck
{

class JogMainViewController;

// The centre panel: the strip across the bottom middle of the deck screen
// with deck 1's cue, play and sync buttons, the crossfader (its base track,
// two coloured fills, the centre mark and an invisible jump zone at each
// end), the transition-effect button and its edit button above the
// crossfader, and deck 2's sync, cue and play buttons. Laid out on a
// 667 × 70 design base.
//
// Play, cue and sync go to the deck's UI player (tag 1 deck 1, 2 deck 2);
// the crossfader drives the engine's crossfader and the transition effect,
// tells the deck screen once per arrival at an end, and, while an automix
// crossfade with a tempo offset runs, glides the incoming deck's tempo
// slider. The play buttons flash after a load until played.
//
// Threads: the main thread only.
class JogcView : public ui::ImageView
{
public:
    explicit JogcView (JogMainViewController& screen);
    ~JogcView() override;

    // Makes every control once, then lays them out. The deck screen's
    // first layout pass calls it.
    void createView();
    // Places the controls on the panel's current frame, the jump zones from
    // the laid-out crossfader, and the fills for the crossfader's value.
    void resizeObject();

    // A button with the frame, the image for the normal state, added to
    // `parent`.
    static std::shared_ptr<ui::Button> createBtn (ui::View& parent, ui::Rect rect, const juce::String& image);
    // A 1 × 1 image of the colour.
    static ui::Image createColorImage (juce::Colour colour);
    // The transition-effect button (its title the stored "FILTER MIX") and
    // its edit button, added to `parent`, unplaced: touch-down lights the
    // deck screen's pressed highlight, then arms or disarms the transition
    // effect (DeckButton_Various, which sets every centre panel's button)
    // or opens the chooser; every release takes the highlight off.
    static void createTransitionButtons (JogMainViewController& screen, ui::View& parent, std::shared_ptr<ui::Button>& transition,
                                         std::shared_ptr<ui::Button>& edit);

    // ---- transport (sender tag 1 deck 1, 2 deck 2; other tags act on no deck)
    // Play or pause a loaded deck, then stop that play button's flashing
    // (deck 1's for tag 1, deck 2's for any other).
    void btnPlayDidPush (ui::Button& sender);
    void btnCuePushing (ui::Button* sender);
    void btnCueDidUp (ui::Button* sender);
    void btnSyncDidPush (ui::Button& sender);

    // ---- crossfader
    // The user moved the crossfader to `slider`'s value (also the double
    // tap's reset): ends the automix's tempo hold, sets the engine's
    // crossfader and the transition effect's position, then the edge, the
    // glide and the fills.
    void sliderCrossFaderOperation (ui::Slider& slider);
    // After every crossfader move, the user's or the engine's: tells the deck
    // screen once per arrival at an end (|x| >= 1) and moves the automix
    // tempo glide.
    void updateCrossFaderEdgeFlag (float x);
    // A double tap on the crossfader (tag 3) puts it at the centre.
    void gestureDidSliderDoubleTap (ui::GestureRecognizer& recognizer);
    // The incoming deck's tempo-slider value of the automix glide: the
    // offset T at the crossfade's start position, 0 once the crossfader has
    // travelled 2 towards the incoming deck (0 or 1; any other deck: 0).
    // Not clamped.
    static float automixTempoGlide (float offset, float startPosition, float incomingDeck, float x);

    // ---- play-button flashing (a second start is ignored, so one stop ends it)
    void startFlashingLeftPlayButton();
    void stopFlashingLeftPlayButton();
    void startFlashingRightPlayButton();
    void stopFlashingRightPlayButton();
    // The play image and its lit image in turn, half a second each, over
    // the button's own image until stopped. Nothing for a null button. All
    // flashing buttons change in step on one timer: two decks' flashing
    // asks for one frame per change, not one per deck (a button that starts
    // while another flashes takes up the image that one shows).
    void startFlashingButton (ui::Button* button);
    void stopFlashingButton (ui::Button* button);
    // The flashing layer over a play button (deck 1 or 2), null when it does
    // not flash.
    ui::ImageView* flashingView (int deckNumber) const;

    void setCrossFaderColor1_ (juce::Colour colour) { CrossFaderColor1_ = colour; }
    void setCrossFaderColor2_ (juce::Colour colour) { CrossFaderColor2_ = colour; }

    std::shared_ptr<ui::Button> PlayBtn1_, PlayBtn2_, CueBtn1_, CueBtn2_, SyncBtn1_, SyncBtn2_;
    // Range -1 (deck 1, left) to +1 (deck 2, right), 0 at start.
    std::shared_ptr<ui::Slider> CrossFader_;
    std::shared_ptr<ui::ImageView> CrossFaderView_, CrossFaderChangeView1_, CrossFaderChangeView2_;
    juce::Colour CrossFaderColor1_, CrossFaderColor2_;
    std::shared_ptr<ui::Button> TransitionBtn_, TransitionEditBtn_;
    // Left zone (tag 2) holds the crossfader at -1, right zone (tag 1) at +1.
    std::shared_ptr<ui::Button> crossFaderJumpBtn1_, crossFaderJumpBtn2_;

    juce::String typeName() const override { return "JogcView"; }

private:
    struct Flashing
    {
        std::shared_ptr<ui::ImageView> layer;
    };

    // The shared button objects' pressed overlays and the transition
    // effect's switch and chooser (the deck buttons' handler objects); until
    // they are on the deck screen these do nothing.
    void btnCircleTouchDwon (ui::Button& button);
    void btnTouchDwon (ui::Button& button);
    void btnTouchUp (ui::Button& button);

    void createDeckButtons (int deckNumber);
    void createCrossFader();
    void createTransitionButtons();
    // The flashing's next image on every layer that flashes.
    void stepFlashing();
    // Starts or stops a play button's flashing unless `flashingNow` already
    // says so.
    void setFlashing (bool& flashingNow, bool on, ui::Button* button);
    Flashing* flashingOf (const ui::Button* button);
    const Flashing* flashingOf (const ui::Button* button) const;

    JogMainViewController& jmvc;
    std::shared_ptr<ui::View> CrossFaderCenterLine1_, CrossFaderCenterLine2_;
    bool crossFaderEdgeFlag = false;
    bool leftPlayButtonFlashing = false, rightPlayButtonFlashing = false;
    std::array<Flashing, 2> flashing;
    // Runs while any button flashes; `flashLit`: its layers show the lit image.
    std::shared_ptr<ui::Timer> flashTimer;
    bool flashLit = false;
    bool created = false;
};

} // namespace deck
