// The effect, transition FX and phrase sync lessons over the deck screen:
// deck 1's pad effects with their two movies, the "FILTER MIX" transition
// switched on and mixed to deck 2, and phrase sync with its retry. With the entry controller each step allows the
// controls it needs and a later step withdraws them.

#include "TutorialView.h"
#include "TutorialLessonParts.h"
#include "TutorialStyle.h"

#include "Source/screens/shell/SizeCompatibility.h"

namespace tutorial
{

namespace
{
using SC = shell::SizeCompatibility;
using namespace lessonParts;
// Text area shared by the pad pages and the second effect movie.
const ui::Rect kEffectBox { 129, 3, 370, 63 };

ui::Rect padFx (long tag)
{
    return shell::CommonDefinition::getTargetKeyTagRect ("PadFx", tag);
}
} // namespace

// Allows or withdraws the eight pads, "PAD1_PadFx1" to "PAD8_PadFx1", and does nothing without the
// entry controller. Callers can therefore use it on both paths.
void TutorialView::padFxPads (bool allow)
{
    if (! entryControllerConnected())
        return;
    for (int pad = 1; pad <= 8; ++pad)
    {
        const auto name = "PAD" + juce::String (pad) + "_PadFx1";
        if (allow)
            allowList().addFilter (name, 1);
        else
            allowList().removeFilter (name, 1);
    }
    // One refresh after the loop applies all eight changes together.
    allowList().refresh (kEntryModel);
}

// Used on the pages without the entry controller; with it, the steps call singleCutView themselves
// and pass false.
void TutorialView::dispPadFxPanel()
{
    const auto panel = target ("PadFxPanel");
    singleCutView (panel, true);
}

// Common first page of the effect and transition lessons, with steps as the progress total.
// Despite its name, entryNext runs when no entry controller is connected; with one, the button
// goes to check_readyDump.
void TutorialView::titlePage (const char* title, const char* info, int steps, std::function<void()> entryNext)
{
    scrClear();
    titleLabel->setText (style::localized (title));
    titleLabel->setHidden (false);
    infoLabel->setText (style::localized (info));
    infoLabel->setHidden (false);
    progressLabel->setHidden (false);
    chgProgressPar (steps);
    chgProgressChi (1);
    // Read once and captured, so the button follows the same path the page was built for, even if
    // the controller is plugged or unplugged meanwhile.
    const bool entry = entryControllerConnected();
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this, entry, entryNext] { entry ? check_readyDump() : entryNext(); });
    guideAnimation (*nextBtn);
    if (! entry)
        Tutorialhelper::mixerReset (screen);
}

// ---- effect lesson ---------------------------------------------------------------

void TutorialView::effect_title()
{
    // endPlayMovie uses this number to return to selectFx_2 after either effect movie.
    selectMenuNum = 6;
    setDefaultpadFXView();
    titlePage ("TutorialEffectKZT410_01Word01", "TutorialEffectKZT410_01Word02", 11, [this] { auto_load(); });
}

// Passes on whether deck 1 is already in the wanted pad mode, so padModeTap can take that into
// account.
void TutorialView::fx_PadTap()
{
    scrClear();
    padModeTap ("PadModePadFxL", Tutorialhelper::getPadMode (screen, 0) == 3);
}

// First of two pad mode requests. Each waits for its own notification, and the second leads on to
// the first pad page.
void TutorialView::selectPadMode_fx_Ready()
{
    padModeAsk (true, "TutorialEffectKZT410_05Word01", 380, "NotificationPadFxChg", [this] { selectPadMode_fx(); });
}

void TutorialView::selectPadMode_fx()
{
    // Stopped on entry, so that another mode change cannot run this step a second time.
    stopObserving ("NotificationPadFxChg");
    padModeAsk (false, "TutorialEffectKZT410_05Word02", 380, "NotificationPadFx", [this] { selectFx_1(); });
}

// First pad page. The next button is made hidden and stays so until a pad effect is switched on,
// when exeEffect reveals it.
void TutorialView::selectFx_1()
{
    stopObserving ("NotificationPadFx");
    stopObserving ("NotificationPanelMenuSel");
    scrClear();
    chgProgressChiAdd();
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { effect_moviePlay(); });
    nextBtn->setHidden (true);
    if (entryControllerConnected())
    {
        boxAt ("TutorialEffectKZT410_06Word01", kEffectBox, 18);
        singleCutView (target ("PadFxPanel"), false);
        padFxPads (true);
        illustration ("img_tutorial_KZT410_pfx_d1_on", { 30, 199, 97, 124 });
    }
    else
    {
        createFukiLabel ({ 0, 0 }, padFx (1), style::localized ("TutorialEffectAPP_04Word01"), -1, true, *this);
        dispPadFxPanel();
    }
    // Called after the page's views are added, so that they do not end up over the controls.
    frontControls();
    observe ("NotificationPadFXOn_1", [this] (const platform::Notification&) { exeEffect(); });
}

// Reveals the next button of either pad page. It stops observing first, so further pad presses do
// not repeat the guide animation.
void TutorialView::exeEffect()
{
    stopObserving ("NotificationPadFXOn_1");
    // Without a next button there is nothing to reveal.
    if (nextBtn == nullptr)
        return;
    nextBtn->setHidden (false);
    // Balloons and cut views were added after the button and could cover it.
    bringSubviewToFront (nextBtn.get());
    guideAnimation (*nextBtn);
}

// Serves both effect movies and tells them apart by the progress count after it has been raised: 6
// is the first movie, 8 the second.
void TutorialView::effect_moviePlay()
{
    // The pads are withdrawn before the movie page, and selectFx_2 allows them again.
    padFxPads (false);
    scrClear();
    chgProgressChiAdd();
    // Keeps the track from playing under the movie; endPlayMovie starts it again.
    Tutorialhelper::pauseTrack (screen, 0);
    const bool entry = entryControllerConnected();
    if (progressNowCnt == 6)
    {
        makeBox ("TutorialEffectKZT410_07Word01", 53, 1);
        playMovie (style::localized (entry ? "TutorialUrlFooterPadFxKZT410Movie" : "TutorialUrlFooterPadFxAppMovie"));
    }
    else if (progressNowCnt == 8)
    {
        boxAt ("TutorialEffectKZT410_10Word01", kEffectBox, 18);
        playMovie (style::localized (entry ? "TutorialUrlFooterPadFxKZT410MultiMovie" : "TutorialUrlFooterPadFxAppMultiMovie"));
    }
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { endPlayMovie(); });
}

// Pad page after each movie. The lesson runs movie 6, page 7, movie 8, page 9, so the count
// decides whether the next button leads to another movie or to the close step.
void TutorialView::selectFx_2()
{
    scrClear();
    chgProgressChiAdd();
    // Must be read after chgProgressChiAdd, as 9 is the count of this page and not of the movie
    // before it.
    const bool last = progressNowCnt == 9;
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this, last] { last ? effect_close() : effect_moviePlay(); });
    nextBtn->setHidden (true);
    boxAt (last ? "TutorialEffectKZT410_12Word01" : "TutorialEffectKZT410_09Word01", kEffectBox, 18);
    if (entryControllerConnected())
    {
        padFxPads (true);
        singleCutView (target ("PadFxPanel"), false);
        auto second = makeBox (last ? "TutorialEffectKZT410_12Word02" : "TutorialEffectKZT410_09Word02", 53, 1);
        // Moved down by 70 design units to leave room for the first box above it.
        second->setY (second->y() + style::d (70));
    }
    else
    {
        createFukiLabel ({ 0, 0 }, padFx (5), style::localized (last ? "TutorialEffectAPP_10Word01" : "TutorialEffectAPP_07Word01"), 1, true,
                         *this);
        dispPadFxPanel();
    }
    frontControls();
    // The same notification and handler as on the first pad page, so the hidden button is revealed
    // in the same way.
    observe ("NotificationPadFXOn_1", [this] (const platform::Notification&) { exeEffect(); });
}

// Last step of the effect lesson. It makes no next button: the user goes on by closing the pad
// panel, which leads to closePerformancePanel.
void TutorialView::effect_close()
{
    stopObserving ("NotificationPadFXOn_1");
    scrClear();
    chgProgressChiAdd();
    padFxPads (false);
    singleCutView (target ("PadFxPanel"), false);
    const auto close = target ("PadFxClose");
    targetFrame (close, true);
    // Set together with the path, which names the close button's area as the part of the deck
    // screen the user may reach through the lesson view.
    shared().passThroughActive = true;
    shared().passThroughPath = close;
    createFukiLabel ({ 0, 0 }, close, style::localized ("TutorialEffectKZT410_13Word01"), 1, false, *this);
    frontControls();
    observe ("NotificationClosePanel", [this] (const platform::Notification&) { closePerformancePanel(); });
}

// ---- transition FX lesson --------------------------------------------------------

void TutorialView::transitionFX_title()
{
    selectMenuNum = 7;
    titlePage ("TutorialTransitionfxKZT410_01Word01", "TutorialTransitionfxKZT410_01Word02", 9, [this] { auto_load(); });
}

// Dims the screen around the transition choice and its switch, then selects the filter transition
// for the user, so the next button is shown at once.
void TutorialView::transitionFX_select()
{
    scrClear();
    chgProgressChiAdd();
    const auto choice = target ("TransitionE");
    dimHelper.dimViewWithPosition ({ shell::CommonDefinition::stringFromRect (choice),
                                     shell::CommonDefinition::stringFromRect (target ("Transition")) },
                                   *this);
    makeBox (entryControllerConnected() ? "TutorialTransitionfxKZT410_05Word01" : "TutorialTransitionfxAPP_05Word01", 53, 1);
    createFukiLabel ({ 340, 0 }, choice, style::localized ("TutorialTransitionfxKZT410_05Word02"), -1, true, *this);
    // Selected over the user's choice (not stored); the menu and the end
    // select the user's again.
    Tutorialhelper::setTransitionFXfilter (screen);
    // Records that the user's choice has been replaced and needs to be selected again later.
    shared().transitionChanged = true;
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { transitionFX_Exe(); });
    guideAnimation (*nextBtn);
}

// Asks the user to switch the transition on. There is no next button; the notification itself
// moves the lesson on.
void TutorialView::transitionFX_Exe()
{
    scrClear();
    chgProgressChiAdd();
    const bool entry = entryControllerConnected();
    if (entry)
    {
        auto box = makeBox ("TutorialTransitionfxKZT410_06Word01", 53, 1);
        illustration ("img_tutorial_KZT410_tfx_on", kFullPage);
        allowControl ("TransitionFx", 0);
        // The full-page picture was added after the box and would hide its text.
        bringSubviewToFront (box.get());
        frontControls();
    }
    else
    {
        const auto r = target ("Transition");
        singleCutView (r, true);
        targetFrame (r, true);
        createFukiLabel ({ 280, 0 }, r, style::localized ("TutorialTransitionfxAPP_03Word01"), -1, true, *this);
    }
    // Observing ends with the first notification, so the switch cannot start the next step twice.
    // With the entry controller the crossfader is checked first; without it the lesson goes
    // straight to the mix.
    observe ("NotificationCntlTranFX", [this, entry] (const platform::Notification&) {
        stopObserving ("NotificationCntlTranFX");
        entry ? chgCrossFader_Right_Ready() : chgCrossFader_R();
    });
}

// Trades the transition switch for the crossfader in the allow list, with a single refresh for
// both changes.
void TutorialView::chgCrossFader_Right_Ready()
{
    stopObserving ("NotificationCntlTranFX");
    scrClear();
    chgProgressChiAdd();
    allowList().removeFilter ("TransitionFx", 0);
    allowList().addFilter ("CrossFader", 0);
    allowList().refresh (kEntryModel);
    // The first function sets which controls the driver checks, here the crossfader and its right
    // end; the second is the page that follows.
    awaitDump (
        [] (Tutorialhelper& driver) {
            driver.chk_CrossFader = true;
            driver.chk_CrossFader_right = true;
        },
        [this] { chgCrossFader_Right(); });
}

// Shows the crossfader picture with an OK or NG mark on it. Both marks must already exist, since
// their size is taken from the first OK label.
void TutorialView::chgCrossFader_Right()
{
    stopObserving ("NotificationCntlCompDump");
    auto picture = illustration ("img_tutorial_KZT410_xfader_slide", kFullPage);
    makeBox ("TutorialTransitionfxKZT410_07Word01", 53, 1);
    const auto pair = okLabels[0]->getFrame();
    // Centres the mark on the picture: with the centre at x 320 and a label 60 wide, it starts at
    // 290. The y comes from the design position 232.
    const ui::Rect at (picture->getFrame().getCentreX() - pair.getWidth() / 2.0, SC::RectMake_baseEqual (0, 232, 0, 0).getY(), pair.getWidth(),
                       pair.getHeight());
    okLabels[0]->setFrame (at);
    // Both marks get the same frame, as they take turns in one place.
    ngLabels[0]->setFrame (at);
    frontControls();
    // Raised after frontControls, so the marks stay above the full-page picture.
    bringSubviewToFront (okLabels[0].get());
    bringSubviewToFront (ngLabels[0].get());
    // Starts from the not-yet-done state; updCntlData then follows the fader's reports.
    checkRsltDisp (false, *okLabels[0], *ngLabels[0], false);
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { chgCrossFader_Right_End(); });
    nextBtn->setHidden (true);
    observe ("NotificationCntlChF", [this] (const platform::Notification& n) { updCntlData (1, n); });
}

// Closes the transition lesson: it withdraws the crossfader, pauses both decks used in the mix and
// offers the movie list.
void TutorialView::transitionFX_movieList()
{
    scrClear();
    chgProgressChiAdd();
    allowList().removeFilter ("CrossFader", 0);
    allowList().refresh (kEntryModel);
    Tutorialhelper::pauseTrack (screen, 0);
    Tutorialhelper::pauseTrack (screen, 1);
    makeBox ("TutorialTransitionfxKZT410_08Word02", 53, 1);
    auto list = makeNextBtn ({ 0, 0, 200, 40 }, "TutorialTransitionfxKZT410_08Button01", [this] { pushOtherEffectPlayListBtn(); });
    // The button's frame starts at 0, 0, so it is placed here, in the middle of the page.
    list->setCenter (getBounds().getCentre());
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { sectionEnd(); });
}

// Opens the list through UrlOpener and leaves the page as it is, so the next button can still be
// used afterwards.
void TutorialView::pushOtherEffectPlayListBtn()
{
    dispMovieList (style::localized ("TutorialUrlFooterTransitionFxMovieList"));
}

// ---- phrase sync lesson ----------------------------------------------------------

void TutorialView::phraseSync_title()
{
    scrClear();
    selectMenuNum = 8;
    titleLabel->setText (style::localized ("TutorialPhrasesyncKZT410_01Word01"));
    titleLabel->setHidden (false);
    infoLabel->setText (style::localized ("TutorialPhrasesyncKZT410_01Word02"));
    infoLabel->setHidden (false);
    chgProgressChi (1);
    // A retry also skips setting the total, so the 9 from the first pass stays in place.
    if (retry)
        progressLabel->setHidden (true);
    else
    {
        chgProgressPar (9);
        progressLabel->setHidden (false);
    }
    const bool entry = entryControllerConnected();
    if (entry)
    {
        // Drops whatever earlier steps allowed, including the controls of the pass being retried.
        allowList().clearFilters();
        allowList().refresh (kEntryModel);
    }
    else
        Tutorialhelper::mixerReset (screen);
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this, entry] { entry ? check_readyDump() : phraseSync_moviePlay(); });
    guideAnimation (*nextBtn);
}

// Shows the movie for the connected setup. With selectMenuNum at 8, endPlayMovie goes on to load
// the tracks instead of returning to a pad page.
void TutorialView::phraseSync_moviePlay()
{
    scrClear();
    chgProgressChiAdd();
    auto box = makeBox ("TutorialPhrasesyncKZT410_05Word01", 53, 1);
    box->setY (SC::RectMake_baseEqual (0, 62, 0, 0).getY());
    playMovie (style::localized (entryControllerConnected() ? "TutorialUrlFooterPhraseSyncKZT410Movie" : "TutorialUrlFooterPhraseSyncAppMovie"));
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { endPlayMovie(); });
    guideAnimation (*nextBtn);
}

// Explains the phrase display with a picture and waits for nothing but the next button.
void TutorialView::phraseSync_centerDesc()
{
    scrClear();
    chgProgressChiAdd();
    makeBox ("TutorialPhrasesyncKZT410_07Word01", 53, 1);
    illustration ("img_tutorial_ill_6", { 141, 191, 400, 162 });
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { phraseSync_Ready(); });
    guideAnimation (*nextBtn);
}

// Asks for phrase sync to be pressed, and keeps the next button hidden until exePhraseSync reveals
// it.
void TutorialView::phraseSync_Ready()
{
    scrClear();
    if (retry)
        progressLabel->setHidden (true);
    // Set outright, not raised by one, so the page counts as step 7 whichever step led here.
    chgProgressChi (7);
    const bool entry = entryControllerConnected();
    const auto button = target ("PhraseSync");
    if (entry)
    {
        makeBox ("TutorialPhrasesyncKZT410_08Word02", 53, 1);
        // Cleared first, which leaves PhraseSync as the one filter on the list.
        allowList().clearFilters();
        allowList().addFilter ("PhraseSync", 0);
        allowList().refresh (kEntryModel);
        illustration ("img_tutorial_KZT410_phsync_on", { 30, 199, 222, 123 });
        singleCutView (target ("WaveArea"), false);
    }
    else
    {
        createFukiLabel ({ 240, 0 }, button, style::localized ("TutorialPhrasesyncKZT410_08Word01"), 1, false, *this);
        shared().passThroughActive = true;
        shared().passThroughPath = button;
        // Keeps the button and the wave area clear of the dimming, so the user can see the waves
        // change on pressing it.
        dimHelper.dimViewWithPosition ({ shell::CommonDefinition::stringFromRect (button),
                                         shell::CommonDefinition::stringFromRect (target ("WaveArea")) },
                                       *this);
        targetFrame (button, true);
    }
    frontControls();
    // The control is withdrawn on leaving the page, not on its first press. The entry controller
    // then goes on with the channel faders, the screen alone with the crossfader.
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this, entry] {
        withdrawControl ("PhraseSync", 0);
        entry ? chgChFader_DownUp_Ready() : chgCrossFader_R();
    });
    nextBtn->setHidden (true);
    observe ("NotificationPhraseSync", [this] (const platform::Notification&) { exePhraseSync(); });
}

// Works like exeEffect: the first press stops the observing and reveals the next button, if there
// is one.
void TutorialView::exePhraseSync()
{
    stopObserving ("NotificationPhraseSync");
    if (nextBtn == nullptr)
        return;
    nextBtn->setHidden (false);
    guideAnimation (*nextBtn);
}

// Undoes what the fader steps left behind, before sectionEnd: observers, retry panel, driver
// checks and channel faders.
void TutorialView::phraseSync_end()
{
    stopObserving ("NotificationCntlChF");
    stopObserving ("NotificationCntlChFDown_1");
    stopObserving ("NotificationCntlChFUp_2");
    if (retryBase != nullptr)
        retryBase->setHidden (true);
    // A retry hides the progress label, so it is shown again here.
    progressLabel->setHidden (false);
    tutorialHelper->chk_CrossFader_right = tutorialHelper->chk_chFader1_down = tutorialHelper->chk_chFader2_up = false;
    enableChFader();
    sectionEnd();
}

// Clears up the fader step as phraseSync_end does, then starts the lesson again from its title.
void TutorialView::phraseSync_retry()
{
    stopObserving ("NotificationCntlChF");
    stopObserving ("NotificationCntlChFDown_1");
    stopObserving ("NotificationCntlChFUp_2");
    enableChFader();
    // Must be set before phraseSync_title runs, which reads it to leave the progress hidden.
    retry = true;
    if (retryBase != nullptr)
        retryBase->setHidden (true);
    phraseSync_title();
}

} // namespace tutorial
