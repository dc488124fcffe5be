#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/ViewController.h"
#include "Source/controller/TransitionFxNames.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

namespace deck
{

class JogMainViewController;

// The transition effect chooser: the eleven transition effects laid out on
// a map from "BUILD UP" (top) to "BRAKE DOWN" (bottom) and from "CUT IN"
// (left) to "MIX" (right), opened full screen under a bar titled
// "TRANSITION FX" by the centre panel's EDIT button. A choice here applies
// the effect and keeps its name for the next start.
//
// Its class side is what other screens use: the effects by number, and the
// change of the chosen effect from outside the chooser (automix's random
// choice). A change shows the effect's name on the centre panel's
// transition button and selects the effect in the engine's transition
// driver. It stores nothing: only a choice on the chooser itself is kept.
//
// Threads: the main thread only.
class TransitionFxViewController : public ui::ViewController
{
public:
    static constexpr int kCount = djplay::kNumTransitionFxNames;
    // The effect a fresh installation starts with, and the one a stored
    // name that is not in the table falls back to.
    static constexpr int kDefaultIndex = 10;
    // The settings key the chosen effect's name is kept under.
    static constexpr const char* kSavedEffectKey = "FILTER MIX";

    // The effect names (the controller definitions' list); the index is the
    // effect's number everywhere (the engine's selection, the buttons'
    // tags, automix's choice).
    static const std::array<const char*, kCount>& names();
    // The number of a name; -1 for a name not in the table.
    static int indexOf (const juce::String& name);

    // Applies effect `index` on the screen's centre panel and in the engine.
    // A negative index counts as 0; an index past the table changes
    // nothing (it names no effect).
    static void chgEffect (JogMainViewController& screen, int index);
    // The entry for other screens: chgEffect unchanged.
    static void chgEffectFromOther (JogMainViewController& screen, int index) { chgEffect (screen, index); }
    // Applies the stored effect; a stored name that is not in the table
    // applies effect 10 and stores its name in the stored one's place.
    static void applySavedEffect (JogMainViewController& screen);

    // Presents a new chooser full screen over the deck screen, inside a
    // navigation controller; that controller, or null when the deck screen
    // already presents something.
    static std::shared_ptr<ui::NavigationController> presentChooser (JogMainViewController& screen);

    explicit TransitionFxViewController (JogMainViewController& screen);

    // The button of the chooser: fill alignment, `image` when normal, at
    // `rect` in `parent`.
    std::shared_ptr<ui::Button> createBtn (ui::View& parent, ui::Rect rect, const ui::Image& image);
    // Every frame, and the effect of the transition button's title selected.
    void resizeObject();
    void closePopup();
    // Chooses the sender's effect (its tag), keeps it and closes.
    void effectBtnTap (ui::Button& sender);

    std::shared_ptr<ui::View> backgroudView;
    std::shared_ptr<ui::ImageView> BorderHorizontal_, BorderVertical_;
    std::shared_ptr<ui::Label> lbl_BuildUp, lbl_Mix, lbl_BrakeDown, lbl_Cutin;
    std::vector<std::shared_ptr<ui::Button>> tfxBtns;
    std::shared_ptr<ui::Button> closeButton;

protected:
    void viewDidLoad() override;
    void viewWillAppear (bool animated) override;

private:
    JogMainViewController& jmvc;
    std::weak_ptr<ui::NavigationController> navigation;
};

} // namespace deck
