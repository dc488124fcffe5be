#pragma once

#include "CommonDefinition.h"
#include "PopHintView.h"

#include "Source/Platform/UI/Button.h"

#include <memory>

namespace deck
{
class JogMainViewController;
}

namespace shell
{

// The hint mode of the deck screen: a full-screen overlay that darkens
// everything except the controls that have a hint, each framed by a dashed
// target. Tapping a target opens its hint's panel beside it (left of a
// target on the right half, right of one on the left half); a close button
// in the top-right corner ends the mode, as does a controller connecting or
// disconnecting. While the overlay is up the connected controller's input
// is held back.
//
// A control that is not on the screen gets its target, and its cut-out, at
// the zero rectangle (a slider's grown by 4 points of the design space
// around it).
//
// Threads: the main thread only (the controller notifications included).
class PopHintBaseView : public ui::View
{
public:
    // Red, green and blue 20 at alpha 0.8.
    static juce::Colour backgroundColour();

    // A view with the main screen's bounds; the type is not used.
    explicit PopHintBaseView (int type = 0);
    ~PopHintBaseView() override;

    // Builds the contents: type 0 the deck screen's targets; the browser's
    // types (1 to 4) and others only the close button.
    void createPopHint (int type, deck::JogMainViewController& target);
    void createJogPopHint();
    void createPopTarget (ui::Rect frame, int hintId);

    static void makePophintLayer (ui::Button& target);
    static void makeSelectedPophintLayer (ui::Button& target);

    void showPopHint (ui::Button& target);
    void pushEndPopHint();

    // The deck screen's hint button: a new overlay over the deck screen.
    static void openOnDeckScreen (deck::JogMainViewController& screen);

    // The application's hint panel on screen and the dimming of the last
    // overlay.
    static std::shared_ptr<PopHintView>& popHintOnScreen();
    static std::shared_ptr<CommonDefinition>& commonDefinition();

    // Design space to points: (screen width − insets) / 667.
    static double scale();

    std::shared_ptr<ui::Button> closeButton;
    // The cut-outs handed to the dimming, in the order the targets were made.
    juce::StringArray cutOuts;

    void touchesBegan (const ui::TouchSet& touches) override;
    juce::String typeName() const override { return "PopHintBaseView"; }

protected:
    void willRemoveSubview (ui::View* subview) override;

private:
    // Adds a deck-screen target for `name`, its rectangle adjusted for the
    // hint, and its cut-out unless `cutOut` is false.
    void jogTarget (const juce::String& name, int hintId, bool cutOut = true);
    void controllerFilter (bool hold);
};

} // namespace shell
