// The filter and hot cue lessons over the deck screen, and the dim that
// keeps an open performance panel's wave area in view. Each step builds its
// page and names the step that follows; a step that allowed a control of
// the entry controller withdraws it when it ends.

#include "TutorialView.h"
#include "TutorialLessonParts.h"
#include "TutorialStyle.h"

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Font.h"
#include "Source/controller/MidiFilterManager.h"
#include "Source/screens/shell/SizeCompatibility.h"

namespace tutorial
{

namespace
{
using SC = shell::SizeCompatibility;
using namespace lessonParts;
// Design coordinates, scaled by boxAt. The height of 63 is a minimum there, so a longer text makes
// the box taller.
const ui::Rect kTopBox { 129, 3, 370, 63 };

ui::Rect hotCue1()
{
    return shell::CommonDefinition::getTargetKeyTagRect ("HotCue_", 1);
}
} // namespace

// ---- page parts ------------------------------------------------------------------

std::shared_ptr<ui::Label> TutorialView::boxAt (const char* key, ui::Rect designFrame, double fontSize)
{
    auto box = makeBox (key, designFrame.getY(), 1);
    const auto r = SC::Rect_baseEqual (designFrame);
    // The design height is only a lower bound: the box keeps the height makeBox gave it when that
    // is larger, so a long translation is not cut down to the design frame.
    box->setFrame ({ r.getX(), r.getY(), r.getWidth(), std::max (box->height(), r.getHeight()) });
    box->setFont (ui::Font::system (style::d (fontSize)));
    return box;
}

std::shared_ptr<ui::Label> TutorialView::boxBelow (const char* key, double designWidth)
{
    auto box = makeBox (key, 250, 1);
    const auto size = SC::SizeMake (designWidth, 40);
    // Only the width, the top and the least height of 40 come from the design. The horizontal
    // place comes from the view's own centre, so the box stays centred whatever the view's width.
    box->setFrame ({ getBounds().getCentreX() - size.width / 2.0, SC::RectMake_baseEqual (0, 250, 0, 0).getY(), size.width,
                     std::max (box->height(), size.height) });
    return box;
}

// Dims the screen except for a strip as wide and high as the wave area but starting at the open
// panel's top. A non-empty r is also framed and opened to touches. With plus set, r gets a hole of
// its own, which a target outside the strip needs to be seen undimmed.
void TutorialView::dimPerformanceWaveArea (ui::Rect r, bool plus)
{
    // Lesson 5 works on the loop panel. Any other lesson that comes here is measured against the
    // hot cue panel.
    const auto panel = target (selectMenuNum == 5 ? "LoopPanel" : "HotCuePanel");
    const auto wave = target ("WaveArea");
    const ui::Rect hole (wave.getX(), panel.getY(), wave.getWidth(), wave.getHeight());
    removeLayer();
    // An empty r switches the pass-through off and draws no frame, but the strip is still cut out
    // below.
    shared().passThroughActive = ! r.isEmpty();
    if (! r.isEmpty())
    {
        auto frame = targetFrame (r, true);
        // Replaces the tag 1 that targetFrame gave, so code that picks views by tag 1 does not
        // find this frame.
        frame->tag = 100;
    }
    shared().passThroughPath = r;
    juce::StringArray holes { shell::CommonDefinition::stringFromRect (hole) };
    if (plus)
        holes.add (shell::CommonDefinition::stringFromRect (r));
    dimHelper.dimViewWithPosition (holes, *this);
}

// ---- filter lesson ---------------------------------------------------------------

void TutorialView::filter_title()
{
    // Set before the page is built, because auto_load reads it when Next is pressed: lesson 3
    // loads demo track 1 on deck 1 and nothing on deck 2.
    selectMenuNum = 3;
    // filter_end sets the CFX again from the stored DECK1_XY_CFX value.
    Tutorialhelper::chgCFX (screen, 0, 1);
    titlePage ("TutorialFilterKZT410_01Word01", "TutorialFilterKZT410_01Word02", 8, [this] { auto_load(); });
}

// Reached from playBtn_L in lesson 3. The check's target is set between the start and end of the
// dump check, then the page shows one pair for the filter of channel 1 and keeps Next hidden. Each
// filter report goes to updCntlData as control 1.
void TutorialView::filter_reseting()
{
    scrClear();
    chgProgressChiAdd();
    progressLabel->setHidden (false);
    illustration ("img_tutorial_KZT410_cfx_d1_spin", { 15, 134, 637, 226 });
    makeBox ("TutorialFilterKZT410_05Word01", 53, 1);
    auto& driver = *tutorialHelper;
    driver.dumpCheck_Start();
    driver.chk_Filter_Over = true;
    driver.dumpCheck_End();
    // The knob's stored state follows the new target, so that turning it
    // away from the centre is heard as a change.
    driver.rejudge();
    // filter_moviePlay sets this back to false; the later filter page shows three pairs.
    shared().firstPairOnlyYes = true;
    allowControl ("CFXParameterCH1", 0);
    placePair (0, { 248, 250 }, false);
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { filter_moviePlay(); });
    nextBtn->setHidden (true);
    frontControls();
    observe ("NotificationCntlFilter_1", [this] (const platform::Notification& n) { updCntlData (1, n); });
}

void TutorialView::filter_moviePlay()
{
    // What filter_reseting set up is taken down before the new page is built, so a late turn of
    // the knob no longer reaches updCntlData.
    stopObserving ("NotificationCntlFilter_1");
    withdrawControl ("CFXParameterCH1", 0);
    tutorialHelper->chk_Filter_Over = false;
    scrClear();
    chgProgressChiAdd();
    shared().firstPairOnlyYes = false;
    Tutorialhelper::pauseTrack (screen, 0);
    boxAt ("TutorialFilterKZT410_06Word01", kTopBox, 18);
    playMovie (style::localized ("TutorialUrlFooterFilterMovie"));
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { endPlayMovie(); });
    guideAnimation (*nextBtn);
}

// Reached from syncBtn_R only with the entry controller connected, so the allow list is used
// directly and refreshed once for all four entries. They must be in place before awaitDump, which
// ends by asking the controls for their positions.
void TutorialView::chgFilter_ChFader_DownUp_Ready()
{
    scrClear();
    chgProgressChiAdd();
    // For the filters the channel is part of the name and the number is 0, while the channel
    // faders share one name and are told apart by 1 and 2.
    allowList().addFilter ("CFXParameterCH1", 0);
    allowList().addFilter ("CFXParameterCH2", 0);
    allowList().addFilter ("ChannelFader", 1);
    allowList().addFilter ("ChannelFader", 2);
    allowList().refresh (kEntryModel);
    awaitDump (
        [] (Tutorialhelper& driver) {
            driver.chk_ChFader = true;
            driver.chk_Filter_High = true;
            driver.chk_chFader1_down = true;
            driver.chk_chFader2_up = true;
        },
        [this] { chgFilter_ChFader_DownUp(); });
}

void TutorialView::chgFilter_ChFader_DownUp()
{
    // The observer would otherwise stay and build this page again at the next dump.
    stopObserving ("NotificationCntlCompDump");
    // The second filter was allowed only for the dump. The page has no pair for it, and filter_end
    // withdraws just the other three controls.
    withdrawControl ("CFXParameterCH2", 0);
    illustration ("img_tutorial_KZT410_cfx_mix", kFullPage);
    makeBox ("TutorialFilterKZT410_08Word01", 53, 1);
    // The pairs start from the positions the dump reported, so a control
    // already in place shows OK at once; a filter knob that has not reported
    // since the page's request starts NG.
    auto faders = tutorialHelper->getChFaderData();
    auto filters = tutorialHelper->getFilterData();
    // Padding with false makes the fixed indexes below valid even if fewer than two states were
    // reported; a missing one counts as not yet in place.
    faders.resize (2, false);
    filters.resize (2, false);
    placePair (0, { 179, 328 }, faders[0]);
    placePair (1, { 427, 248 }, faders[1]);
    placePair (2, { 191, 190 }, filters[0] && tutorialHelper->reportedSinceStart (16));
    frontControls();
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { filter_end(); });
    nextBtn->setHidden (true);
    // The number passed to updCntlData is the pair's index plus one: fader 1 is pair 0, fader 2 is
    // pair 1 and the filter is pair 2.
    observe ("NotificationCntlChFDown_1", [this] (const platform::Notification& n) { updCntlData (1, n); });
    observe ("NotificationCntlChFUp_2", [this] (const platform::Notification& n) { updCntlData (2, n); });
    observe ("NotificationCntlFilter_1", [this] (const platform::Notification& n) { updCntlData (3, n); });
    // If every control already stands where it should, no move may follow to trigger a check, so
    // one is made now.
    ctrlNextCheck();
}

void TutorialView::filter_end()
{
    for (const auto* name : { "NotificationCntlChFDown_1", "NotificationCntlChFUp_2", "NotificationCntlFilter_1" })
        stopObserving (name);
    auto& driver = *tutorialHelper;
    driver.chk_Filter_High = driver.chk_chFader1_down = driver.chk_chFader2_up = false;
    allowList().removeFilter ("CFXParameterCH1", 0);
    allowList().removeFilter ("ChannelFader", 1);
    allowList().removeFilter ("ChannelFader", 2);
    allowList().refresh (kEntryModel);
    // Comes after the control checks are off and undoes the CFX that filter_title set.
    Tutorialhelper::chgCFX (screen, (int) platform::UserDefaults::standard().integerForKey ("DECK1_XY_CFX"), 1);
    sectionEnd();
}

// ---- hot cue lesson --------------------------------------------------------------

void TutorialView::hotCue_title()
{
    selectMenuNum = 4;
    titlePage ("TutorialHotcueKZT410_01Word01", "TutorialHotcueKZT410_01Word02", 9, [this] { auto_load(); });
}

// Shared entry to the pad mode steps. A deck already in the wanted mode skips the request to
// change it: inMode true calls runPadModeStep with false, which goes straight to the second
// request. targetFrame must run first, since it stores the guideFrame that padModeAsk points its
// words at.
void TutorialView::padModeTap (const char* modeButton, bool inMode)
{
    dimPadMode_L (1);
    targetFrame (target (modeButton), true);
    runPadModeStep (! inMode);
}

void TutorialView::padModeAsk (bool ready, const char* words, double width, const char* awaited, std::function<void()> then)
{
    if (ready)
        chgProgressChiAdd();
    else
    {
        // A fixed count, because this step is reached either after the ready step, which has
        // already counted itself, or directly from padModeTap. Both ways then stand at 4, and
        // selectHotCue's own step makes it the 5 that playLineAnimation tests.
        chgProgressChi (4);
        deleteFukiLabel (*this);
    }
    createFukiLabel ({ width, 0 }, guideFrame, style::localized (words), -1, false, *this);
    if (auto* guide = guideView())
        guideAnimation (*guide);
    // The observer is not removed here; the step run by then has to stop it, as
    // selectPadMode_HotCue and selectHotCue do.
    observe (awaited, [then = std::move (then)] (const platform::Notification&) { then(); });
}

// Picks the lesson's own pair of steps, so that padModeTap can serve lessons 4 to 6. Any other
// lesson number does nothing.
void TutorialView::runPadModeStep (bool ready)
{
    switch (selectMenuNum)
    {
        case 4: ready ? selectPadMode_HotCue_Ready() : selectPadMode_HotCue(); break;
        case 5: ready ? selectPadMode_Loop_Ready() : selectPadMode_Loop(); break;
        case 6: ready ? selectPadMode_fx_Ready() : selectPadMode_fx(); break;
        default: break;
    }
}

void TutorialView::hotCue_PadTap()
{
    // Pad mode 0 on deck index 0, which is deck 1, counts as already being in hot cue mode.
    padModeTap ("PadModeHotCueL", Tutorialhelper::getPadMode (screen, 0) == 0);
}

void TutorialView::selectPadMode_HotCue_Ready()
{
    padModeAsk (true, "TutorialHotcueKZT410_05Word01", 340, "NotificationPadHotCueChg", [this] { selectPadMode_HotCue(); });
}

void TutorialView::selectPadMode_HotCue()
{
    stopObserving ("NotificationPadHotCueChg");
    padModeAsk (false, "TutorialHotcueKZT410_05Word02", 340, "NotificationPadHotCue", [this] { selectHotCue(); });
}

// Builds one of four pages, depending on whether the entry controller is connected and whether hot
// cue 1 is already stored. A stored cue shows Next at once; otherwise the player has to press the
// pad, which leads on through playLineAnimation.
void TutorialView::selectHotCue()
{
    // The step is reached from the pad mode request or from the panel menu, so the observers of
    // both routes are stopped.
    stopObserving ("NotificationPadHotCue");
    stopObserving ("NotificationPanelMenuSel");
    scrClear();
    chgProgressChiAdd();
    const bool entry = entryControllerConnected();
    const bool stored = Tutorialhelper::getHotCueSetting (screen, 1);
    const auto panel = target ("HotCuePanel");
    const auto wave = target ("WaveArea");
    const ui::Rect waveHole (wave.getX(), panel.getY(), wave.getWidth(), wave.getHeight());
    const char* text = stored ? (entry ? "TutorialHotcueKZT410_06Word02" : "TutorialHotcueAPP_04Word02")
                              : (entry ? "TutorialHotcueKZT410_06Word01" : "TutorialHotcueAPP_04Word01");
    auto box = boxAt (text, kTopBox, 15);
    // Keeps the text above the panel. With the box at 5, a height of 70 and a panel top at 60, the
    // height becomes 55; a panel starting above the box gives 0, not a negative height.
    if (entry && ! stored && ! panel.isEmpty())
        box->setHeight (std::min (box->height(), std::max (0.0, panel.getY() - box->y())));
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { hotCueExeReady(); });
    nextBtn->setHidden (true);
    if (entry)
    {
        singleCutView (waveHole, false);
        allowControl ("PAD1_HotCue", 1);
        illustration ("img_tutorial_KZT410_hotcue_d1_on", { 30, 199, 222, 123 });
        boxBelow ("TutorialHotcueKZT410_07Word01", 200);
    }
    else if (stored)
        singleCutView (waveHole, false);
    else
    {
        createFukiLabel ({ 0, 0 }, hotCue1(), style::localized ("TutorialHotcueAPP_04Word03"), 1, false, *this);
        dimPerformanceWaveArea (hotCue1());
    }
    // The pages without a target frame do not set this, and hotCueExeReady opens the area stored
    // here when a cue exists.
    guideFrame = hotCue1();
    if (stored)
    {
        nextBtn->setHidden (false);
        guideAnimation (*nextBtn);
    }
    bringSubviewToFront (nextBtn.get());
    frontControls();
    // Stays active until hotCue_Close, so each press plays the line and the progress count decides
    // which step it leads to.
    observe ("NotificationHotCueON_1", [this] (const platform::Notification&) { playLineAnimation(); });
}

// Draws the line for a cue press and then uses lesson and progress to choose the next step. In
// lesson 4 the first press, at 5, runs hotCueExeReady, which counts to 6; the next runs
// hotCueDelete_Ready, which counts to 7. Further presses only draw the line.
void TutorialView::playLineAnimation()
{
    auto line = std::make_shared<ui::View> (SC::RectMake_baseEqual (329, 197, 8, 50));
    line->tag = 1;
    // Touches go through the line to the controls beneath it.
    line->userInteractionEnabled = false;
    addSubview (line);
    hotCueAnimation (*line);
    if (selectMenuNum == 4 && progressNowCnt == 5)
        hotCueExeReady();
    else if (selectMenuNum == 4 && progressNowCnt == 6)
        hotCueDelete_Ready();
    else if (selectMenuNum == 5 && progressNowCnt == 5)
        loop_1_1();
    else if (selectMenuNum == 5 && progressNowCnt == 7 && progressDetailNum == 1)
        loop_1_2();
    else if (selectMenuNum == 5 && progressNowCnt == 7 && progressDetailNum == 2)
        loop_1_4();
}

// Comes from a cue press or from Next, so the Next button may be showing and is hidden again: only
// another press of the cue leads on from here.
void TutorialView::hotCueExeReady()
{
    chgProgressChiAdd();
    if (nextBtn != nullptr)
        nextBtn->setHidden (true);
    deleteFukiLabel (*this);
    if (entryControllerConnected())
        boxAt ("TutorialHotcueKZT410_08Word01", kTopBox, 15);
    else
    {
        if (Tutorialhelper::getHotCueSetting (screen, 1))
        {
            // With a cue stored the page is built anew, and so the dim and the frame around the
            // stored guide area are made again.
            scrClear();
            dimPerformanceWaveArea (guideFrame);
        }
        else
            createFukiLabel ({ 0, 0 }, hotCue1(), style::localized ("TutorialHotcueAPP_06Word02"), 1, false, *this);
        boxAt ("TutorialHotcueAPP_06Word01", kTopBox, 15);
    }
    boxBelow ("TutorialHotcueKZT410_08Word02", 280);
    if (auto* guide = guideView())
        guideAnimation (*guide);
    frontControls();
}

// With the entry controller, Shift and the pad delete the cue in one action and lead to
// hotCue_Close. Without it there are two: the delete button leads to hotCueDelete, and the tap on
// the cue then leads to hotCue_Close. Next skips to hotCue_Close either way.
void TutorialView::hotCueDelete_Ready()
{
    chgProgressChiAdd();
    deleteFukiLabel (*this);
    const bool entry = entryControllerConnected();
    if (entry)
    {
        boxAt ("TutorialHotcueKZT410_09Word01", kTopBox, 15);
        illustration ("img_tutorial_KZT410_hotcue_d1_del", { 30, 199, 222, 123 });
        allowControl ("PAD1_HotCue+Shift", 1);
        observe ("NotificationHotCueDelON_1", [this] (const platform::Notification&) { hotCue_Close(); });
    }
    else
    {
        scrClear();
        boxAt ("TutorialHotcueAPP_07Word01", kTopBox, 15);
        const auto deleteButton = target ("HotCueDelete");
        createFukiLabel ({ 400, 0 }, deleteButton, style::localized ("TutorialHotcueAPP_07Word02"), -1, false, *this);
        dimPerformanceWaveArea (deleteButton);
        observe ("NotificationHotCueDel", [this] (const platform::Notification&) { hotCueDelete(); });
    }
    // Made before the bubble below, which takes its place from the button's frame.
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { hotCue_Close(); });
    createFukiLabel ({ 0, 0 }, nextBtn->getFrame(), style::localized ("TutorialHotcueKZT410_09Word02"), -1, false, *this);
    frontControls();
}

void TutorialView::hotCueDelete()
{
    stopObserving ("NotificationHotCueDel");
    scrClear();
    // This page has no Next; the deletion of cue 1 is what leads on.
    nextBtn.reset();
    createFukiLabel ({ 0, 0 }, hotCue1(), style::localized ("TutorialHotcueAPP_08Word01"), 1, false, *this);
    dimPerformanceWaveArea (hotCue1());
    observe ("NotificationHotCueDelON_1", [this] (const platform::Notification&) { hotCue_Close(); });
}

void TutorialView::hotCue_Close()
{
    // Next can lead here before anything was deleted, so all three observers may still be active.
    stopObserving ("NotificationHotCueON_1");
    stopObserving ("NotificationHotCueDelON_1");
    stopObserving ("NotificationHotCueDel");
    chgProgressChiAdd();
    // Removed directly with a single refresh, also on the route without the entry controller,
    // where allowControl added nothing.
    allowList().removeFilter ("PAD1_HotCue", 1);
    allowList().removeFilter ("PAD1_HotCue+Shift", 1);
    allowList().refresh (kEntryModel);
    deleteFukiLabel (*this);
    const auto close = target ("HotCueClose");
    // Only the close button takes touches now; closing the panel runs closePerformancePanel, which
    // shows the lesson's closing page.
    dimPerformanceWaveArea (close);
    createFukiLabel ({ 0, 0 }, close, style::localized ("TutorialHotcueKZT410_10Word01"), 1, false, *this);
    frontControls();
    observe ("NotificationClosePanel", [this] (const platform::Notification&) { closePerformancePanel(); });
}

} // namespace tutorial
