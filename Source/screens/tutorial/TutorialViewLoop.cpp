// The loop lesson over the deck screen: deck 1's loop pad mode, the 1, 1/2
// and 1/4-beat loops and their release, two movies, a loop under the
// playing deck and the mix over to deck 2. With the entry controller each
// step allows the one loop pad it needs and the next withdraws it.

#include "TutorialView.h"
#include "TutorialLessonParts.h"
#include "TutorialStyle.h"

#include "Source/Platform/UI/Button.h"
#include "Source/screens/shell/SizeCompatibility.h"

namespace tutorial
{

namespace
{
using namespace lessonParts;
// Text position shared by the lesson's pages; selectLoop_1 may shorten the box so that it ends
// above the loop panel.
const ui::Rect kLoopBox { 129, 3, 370, 63 };

ui::Rect loopPad (long tag)
{
    return shell::CommonDefinition::getTargetKeyTagRect ("Loop_", tag);
}
} // namespace

// Takes away one half of the views tagged 100: with frames true those whose identifier is
// "TutorialOpeBtn", with false the others, such as the boxes from loopBox. Views without the tag
// stay until something else clears them.
void TutorialView::removeLessonViews (bool frames)
{
    // Held by value, so removing a child does not change the list being walked.
    const auto children = subviews();
    for (const auto& child : children)
        if (child->tag == 100 && (child->identifier == "TutorialOpeBtn") == frames)
            child->removeFromSuperview();
}

// The tag 100 is what lets removeLessonViews (false) find the box later; pages that call boxAt
// directly leave their text out of that sweep.
std::shared_ptr<ui::Label> TutorialView::loopBox (const char* key)
{
    auto box = boxAt (key, kLoopBox, 18);
    box->tag = 100;
    return box;
}

void TutorialView::loop_title()
{
    selectMenuNum = 5;
    setQuantizeTutorialValue();
    titlePage ("TutorialLoopKZT410_01Word01", "TutorialLoopKZT410_01Word02", 15, [this] { auto_load(); });
}

void TutorialView::loop_PadTap()
{
    scrClear();
    // Read when the step opens, so padModeTap is told whether deck 1 is already in mode 1 or 4.
    // Without a player getPadMode gives 0 and the flag is false.
    const int mode = Tutorialhelper::getPadMode (screen, 0);
    padModeTap ("PadModeLoopL", mode == 1 || mode == 4);
}

void TutorialView::selectPadMode_Loop_Ready()
{
    padModeAsk (true, "TutorialLoopKZT410_05Word01", 380, "NotificationPadLoopChg", [this] { selectPadMode_Loop(); });
}

void TutorialView::selectPadMode_Loop()
{
    // The handler ends its own observation first, so a repeated post cannot start this step again.
    stopObserving ("NotificationPadLoopChg");
    padModeAsk (false, "TutorialLoopKZT410_05Word02", 380, "NotificationPadLoop", [this] { selectLoop_1(); });
}

// Asks for the 1-beat loop on deck 1. With the entry controller the user presses PAD5 and sees an
// illustration; without it the label and the dimming are both placed around pad 5 on screen.
void TutorialView::selectLoop_1()
{
    stopObserving ("NotificationPadLoop");
    stopObserving ("NotificationPanelMenuSel");
    scrClear();
    chgProgressChiAdd();
    if (entryControllerConnected())
    {
        auto box = loopBox ("TutorialLoopKZT410_06Word01");
        const auto panel = target ("LoopPanel");
        // Keeps the text off the loop panel: a box at y 3 with height 63 shrinks to 47 when the
        // panel starts at 50, and to 0, never below, when the panel starts above the box.
        if (! panel.isEmpty())
            box->setHeight (std::min (box->height(), std::max (0.0, panel.getY() - box->y())));
        allowControl ("PAD5_BeatLoop", 1);
        illustration ("img_tutorial_KZT410_loop_d1_on", { 30, 199, 222, 123 })->tag = 100;
        dimPerformanceWaveArea();
    }
    else
    {
        createFukiLabel ({ 340, 0 }, loopPad (5), style::localized ("TutorialLoopAPP_04Word01"), -1, true, *this);
        dimPerformanceWaveArea (loopPad (5));
    }
    frontControls();
    // Tutorialhelper::sendNotificationPadPressed posts this name only when deck 1 is really
    // looping at 1/1, so another loop length does not end the step.
    observe ("NotificationLoopOn1_1_Dk1", [this] (const platform::Notification&) { playLineAnimation(); });
}

// Common end of a pad step. The observation and the control permission go in both cases; the
// layer, the pass-through and the tagged frames are cleared only without the entry controller. The
// text boxes stay.
void TutorialView::loopPadDone (const char* notification, const char* pad)
{
    stopObserving (notification);
    withdrawControl (pad, 1);
    if (! entryControllerConnected())
    {
        removeLayer();
        shared().passThroughActive = false;
        removeLessonViews (true);
    }
}

void TutorialView::loop_1_1()
{
    loopPadDone ("NotificationLoopOn1_1_Dk1", "PAD5_BeatLoop");
    if (! entryControllerConnected())
        dimPerformanceWaveArea();
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { loop_moviePlay(); });
    guideAnimation (*nextBtn);
}

void TutorialView::loopMoviePage (const char* boxKey, const char* entryMovie, const char* appMovie)
{
    scrClear();
    chgProgressChiAdd();
    // Deck 1 is stopped before the movie starts; pauseTrack does nothing if it is not playing.
    Tutorialhelper::pauseTrack (screen, 0);
    boxAt (boxKey, kLoopBox, 18);
    playMovie (style::localized (entryControllerConnected() ? entryMovie : appMovie));
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { endPlayMovie(); });
}

void TutorialView::loop_moviePlay()
{
    loopMoviePage ("TutorialLoopKZT410_07Word01", "TutorialUrlFooterLoopKZT410Movie", "TutorialUrlFooterLoopAppMovie");
}

void TutorialView::selectLoop_2()
{
    scrClear();
    chgProgressChiAdd();
    // PerformanceLoopView reads this number through the tutorialStep hook: 1 while the 1/2-beat
    // pad is awaited, 2 for the 1/4-beat pad, 3 for the release.
    progressDetailNum = 1;
    loopBox ("TutorialLoopKZT410_08Word01");
    if (entryControllerConnected())
    {
        auto second = loopBox ("TutorialLoopKZT410_08Word02");
        second->setY (second->y() + style::d (200));
        allowControl ("PAD4_BeatLoop", 1);
        dimPerformanceWaveArea();
    }
    else
    {
        createFukiLabel ({ 0, 0 }, loopPad (4), style::localized ("TutorialLoopAPP_07Word01"), 1, false, *this);
        dimPerformanceWaveArea (loopPad (4));
    }
    frontControls();
    observe ("NotificationLoopOn1_2_Dk1", [this] (const platform::Notification&) { playLineAnimation(); });
}

// Moves on to the 1/4-beat pad on the same page: there is no scrClear, so the text from
// selectLoop_2 remains until loop_1_4 removes it.
void TutorialView::loop_1_2()
{
    loopPadDone ("NotificationLoopOn1_2_Dk1", "PAD4_BeatLoop");
    progressDetailNum = 2;
    allowControl ("PAD3_BeatLoop", 1);
    if (! entryControllerConnected())
        dimPerformanceWaveArea (loopPad (3));
    observe ("NotificationLoopOn1_4_Dk1", [this] (const platform::Notification&) { playLineAnimation(); });
}

// PAD3 is not withdrawn here, unlike the pads before it, so it stays allowed while the release is
// awaited. loop_MixMoviePlay withdraws it.
void TutorialView::loop_1_4()
{
    stopObserving ("NotificationLoopOn1_4_Dk1");
    progressDetailNum = 3;
    removeLessonViews (false);
    chgProgressChiAdd();
    deleteFukiLabel (*this);
    if (entryControllerConnected())
        boxAt ("TutorialLoopKZT410_09Word01", kLoopBox, 18);
    else
        createFukiLabel ({ 0, 0 }, loopPad (3), style::localized ("TutorialLoopAPP_08Word01"), -1, false, *this);
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { loop_MixMoviePlay(); });
    // The button exists from the start but stays hidden until the loop is released, so the user
    // cannot skip the release.
    nextBtn->setHidden (true);
    observe ("NotificationLoopOff_1", [this] (const platform::Notification&) { loop_releaseExe(); });
}

void TutorialView::loop_releaseExe()
{
    // The observation lasts until loop_MixMoviePlay, so a release can arrive more than once; a
    // repeat only shows and animates the button again.
    if (nextBtn == nullptr)
        return;
    nextBtn->setHidden (false);
    guideAnimation (*nextBtn);
}

void TutorialView::loop_MixMoviePlay()
{
    stopObserving ("NotificationLoopOff_1");
    withdrawControl ("PAD3_BeatLoop", 1);
    loopMoviePage ("TutorialLoopKZT410_10Word01", "TutorialUrlFooterLoopMixKZT410Movie", "TutorialUrlFooterLoopMixAppMovie");
}

void TutorialView::learnPlayLoop()
{
    chgProgressChiAdd();
    boxAt ("TutorialLoopKZT410_12Word01", kLoopBox, 18);
    centredBox ("TutorialLoopKZT410_12Word02");
    dimPerformanceWaveArea();
    // The lesson sets the loop itself, pad 6 on deck 1. The result is ignored, so the page goes on
    // even when no loop could be set.
    Tutorialhelper::autoLoopButtonDown (screen, 0, 6);
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { auto_load_R(); });
    guideAnimation (*nextBtn);
}

void TutorialView::loop_close()
{
    scrClear();
    chgProgressChiAdd();
    enableChFader();
    singleCutView (target ("LoopPanel"), false);
    // One rectangle serves as the frame, the pass-through path and the anchor of the label, so the
    // three stay aligned.
    const auto close = target ("LoopClose");
    targetFrame (close, true);
    shared().passThroughActive = true;
    shared().passThroughPath = close;
    createFukiLabel ({ 0, 0 }, close, style::localized ("TutorialLoopKZT410_15Word01"), 1, false, *this);
    frontControls();
    observe ("NotificationClosePanel", [this] (const platform::Notification&) { closePerformancePanel(); });
}

} // namespace tutorial
