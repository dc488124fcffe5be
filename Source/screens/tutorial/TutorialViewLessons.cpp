// The lessons' steps over the deck screen: the steps several lessons share
// (demo loading, the deck play and sync steps with their routing, the
// crossfader and channel-fader mixes, the performance-panel choice, the
// closing page) and the mix and viewing lessons. Each step builds its page
// and names the step that follows; a step that allowed a control of the
// entry controller withdraws it when it ends.

#include "TutorialView.h"
#include "TutorialLessonParts.h"
#include "TutorialStyle.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Font.h"
#include "Source/controller/MidiFilterManager.h"
#include "Source/screens/browser/BrowseParams.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/settings/PreferenceManager.h"

#include <map>

namespace tutorial
{

namespace
{
using SC = shell::SizeCompatibility;
using style::d;
using namespace lessonParts;

// The demo tracks a lesson loads: deck 2's first (0: none), then deck 1's.
struct DemoLoad
{
    // The order matters to the brace lists in demoLoadOf: { 4, 1 } means track 4 on deck 2 and
    // track 1 on deck 1.
    int deck2, deck1;
};

DemoLoad demoLoadOf (int lesson)
{
    switch (lesson)
    {
        case 2: case 7: case 8: return { 4, 1 };
        case 3: case 5: return { 0, 1 };
        case 4: return { 0, 3 };
        case 6: return { 0, 4 };
        // Lesson 1 lands here, since its player picks the tracks in selectMusic_1 and
        // selectMusic_2. With nothing to load, auto_load counts as successful and goes on.
        default: return { 0, 0 };
    }
}

// The texts stand in lesson order, so lesson 4 reads index 3. A number outside 1 to 8 gives
// nullptr, and sectionEnd then shows no text box.
const char* closingText (int lesson)
{
    static const char* const texts[] = { "TutorialMixKZT410_13Word01",          "TutorialHeadphoneKZT410_14Word01",
                                         "TutorialFilterKZT410_09Word01",       "TutorialHotcueKZT410_11Word01",
                                         "TutorialLoopKZT410_16Word01",         "TutorialEffectKZT410_14Word01",
                                         "TutorialTransitionfxKZT410_08Word01", "TutorialPhrasesyncKZT410_10Word01" };
    return lesson >= 1 && lesson <= 8 ? texts[lesson - 1] : nullptr;
}
} // namespace

// ---- step names ---------------------------------------------------------------

bool TutorialView::runBuiltInStep (const juce::String& step)
{
    using Step = void (TutorialView::*)();
    // Steps name their followers as strings, such as "selectMusic_2" in playBtn_L, so a key has to
    // change together with the names that use it. The table is built once, at the first call.
    static const std::map<juce::String, Step> steps {
        { "auto_load", &TutorialView::auto_load },
        { "auto_load_R", &TutorialView::auto_load_R },
        { "sectionEnd", &TutorialView::sectionEnd },
        { "musicPlay_L", &TutorialView::musicPlay_L },
        { "musicPlay_R", &TutorialView::musicPlay_R },
        { "sync_R", &TutorialView::sync_R },
        { "chgCrossFader_R", &TutorialView::chgCrossFader_R },
        { "chgCrossFader_Right_End", &TutorialView::chgCrossFader_Right_End },
        { "chgChFader_DownUp_Ready", &TutorialView::chgChFader_DownUp_Ready },
        { "performancePanelL", &TutorialView::performancePanelL },
        { "closePerformancePanel", &TutorialView::closePerformancePanel },
        { "mix_title", &TutorialView::mix_title },
        { "selectMusic_1", &TutorialView::selectMusic_1 },
        { "selectMusic_2", &TutorialView::selectMusic_2 },
        { "mix_end", &TutorialView::mix_end },
        { "viewing_title", &TutorialView::viewing_title },
        { "viewing_pushHeadPhoneCue", &TutorialView::viewing_pushHeadPhoneCue },
        { "viewing_end_judge", &TutorialView::viewing_end_judge },
        { "filter_title", &TutorialView::filter_title },
        { "filter_reseting", &TutorialView::filter_reseting },
        { "chgFilter_ChFader_DownUp_Ready", &TutorialView::chgFilter_ChFader_DownUp_Ready },
        { "hotCue_title", &TutorialView::hotCue_title },
        { "hotCue_PadTap", &TutorialView::hotCue_PadTap },
        { "selectHotCue", &TutorialView::selectHotCue },
        { "loop_title", &TutorialView::loop_title },
        { "loop_PadTap", &TutorialView::loop_PadTap },
        { "selectLoop_1", &TutorialView::selectLoop_1 },
        { "selectLoop_2", &TutorialView::selectLoop_2 },
        { "learnPlayLoop", &TutorialView::learnPlayLoop },
        { "loop_close", &TutorialView::loop_close },
        { "effect_title", &TutorialView::effect_title },
        { "fx_PadTap", &TutorialView::fx_PadTap },
        { "selectFx_1", &TutorialView::selectFx_1 },
        { "selectFx_2", &TutorialView::selectFx_2 },
        { "transitionFX_title", &TutorialView::transitionFX_title },
        { "transitionFX_select", &TutorialView::transitionFX_select },
        { "transitionFX_movieList", &TutorialView::transitionFX_movieList },
        { "phraseSync_title", &TutorialView::phraseSync_title },
        { "phraseSync_moviePlay", &TutorialView::phraseSync_moviePlay },
        { "phraseSync_centerDesc", &TutorialView::phraseSync_centerDesc },
        { "phraseSync_Ready", &TutorialView::phraseSync_Ready },
        { "phraseSync_end", &TutorialView::phraseSync_end },
        { "phraseSync_retry", &TutorialView::phraseSync_retry },
    };
    // An unknown name runs nothing and returns false, which leaves the caller to deal with it.
    const auto found = steps.find (step);
    if (found == steps.end())
        return false;
    (this->*found->second)();
    return true;
}

// ---- page parts ---------------------------------------------------------------

std::shared_ptr<ui::ImageView> TutorialView::illustration (const char* name, ui::Rect designFrame)
{
    // Takes design coordinates and scales them, unlike targetFrame, which expects a rectangle
    // already in the view's own coordinates.
    auto image = std::make_shared<ui::ImageView> (SC::Rect_baseEqual (designFrame));
    image->mode = ui::ImageView::Mode::aspectFit;
    image->image = ui::Image::named (name);
    image->tag = 1;
    // Keeps the picture from taking touches meant for what lies under it; several pictures are as
    // large as the page.
    image->userInteractionEnabled = false;
    addSubview (image);
    return image;
}

// Besides drawing the border, this records the current target. Later steps read guideFrame to
// place their words or restart the animation, and guideView reads guideFrameView, so calling this
// changes what they point at.
std::shared_ptr<ui::View> TutorialView::targetFrame (ui::Rect r, bool animate)
{
    auto frame = std::make_shared<ui::View> (r);
    frame->borderColour = style::guide;
    frame->borderWidth = 1.0;
    frame->tag = 1;
    frame->userInteractionEnabled = false;
    addSubview (frame);
    guideFrame = r;
    guideFrameView = frame;
    frame->identifier = "TutorialOpeBtn";
    if (animate)
        guideAnimation (*frame);
    return frame;
}

ui::View* TutorialView::guideView() const
{
    // The shared pointer keeps a frame alive after it has left the screen, so a non-null pointer
    // is not enough: the frame must still be a direct child of this view. Callers get nullptr
    // otherwise and skip the animation.
    return guideFrameView != nullptr && guideFrameView->superview() == this ? guideFrameView.get() : nullptr;
}

// Puts the OK and NG labels of pair n on the same spot and lets checkRsltDisp set them for the
// state. The index is not checked, so n must be an existing pair; the pages here use 0 to 2.
void TutorialView::placePair (size_t n, ui::Point designOrigin, bool state)
{
    const auto origin = SC::RectMake_baseEqual (designOrigin.x, designOrigin.y, 0, 0).getPosition();
    okLabels[n]->setOrigin (origin);
    ngLabels[n]->setOrigin (origin);
    bringSubviewToFront (okLabels[n].get());
    bringSubviewToFront (ngLabels[n].get());
    checkRsltDisp (state, *okLabels[n], *ngLabels[n], false);
}

// Does nothing without the entry controller, so steps can call it on both routes. It refreshes
// after its single entry; steps that allow several controls add them to the list directly and
// refresh once.
void TutorialView::allowControl (const char* name, int deckNumber)
{
    if (! entryControllerConnected())
        return;
    allowList().addFilter (name, deckNumber);
    allowList().refresh (kEntryModel);
}

// The counterpart of allowControl. It needs the same name and deck number that were allowed.
void TutorialView::withdrawControl (const char* name, int deckNumber)
{
    if (! entryControllerConnected())
        return;
    allowList().removeFilter (name, deckNumber);
    allowList().refresh (kEntryModel);
}

// Views added later lie on top, so pages call this after adding pictures that would cover the end
// button and the progress label.
void TutorialView::frontControls()
{
    bringSubviewToFront (endBtn.get());
    bringSubviewToFront (progressLabel.get());
}

std::shared_ptr<ui::Label> TutorialView::centredBox (const char* key)
{
    auto box = makeBox (key, 53, 1);
    // Replaces the top of 53 given to makeBox; just the size of the box is kept.
    box->setCenter (getBounds().getCentre());
    return box;
}

// ---- shared lesson steps --------------------------------------------------------

void TutorialView::auto_load()
{
    // Reads the lesson number, so the title step must have set it before Next can lead here. For
    // lesson 7 this loads track 4 on deck index 1, then track 1 on deck index 0.
    const auto load = demoLoadOf (selectMenuNum);
    bool loaded = true;
    if (load.deck2 != 0)
        loaded = Tutorialhelper::loadDemoTrack (screen, 1, load.deck2) && loaded;
    // The load stands before the && so that it still runs when deck 2 has failed, while the
    // earlier failure is kept in the result.
    if (load.deck1 != 0)
        loaded = Tutorialhelper::loadDemoTrack (screen, 0, load.deck1) && loaded;
    if (loaded)
    {
        musicPlay_L();
        return;
    }
    // Touches no longer pass through to the deck screen while the alert is up. Its button ends the
    // tutorial, as the lesson cannot go on without its tracks.
    shared().passThroughActive = false;
    showAlertPanel ("Tutorial_01Alert01", [this] { pushEndTutorialYES(); });
}

void TutorialView::showAlertPanel (const char* key, std::function<void()> close)
{
    // The height given here is provisional; the real one is set from the button once that is in
    // place.
    auto panel = std::make_shared<ui::Label> (SC::RectMake_baseEqual (133, 0, 400, 100));
    panel->setBackgroundColour (juce::Colours::black);
    panel->borderColour = style::boxBorder;
    panel->borderWidth = 1.0;
    panel->tag = 1;
    auto text = std::make_shared<ui::Label> (SC::RectMake_baseEqual (10, 20, 380, 40));
    text->setTextColour (style::text);
    text->setFont (ui::Font::system (d (18)));
    text->setJustification (juce::Justification::centred);
    text->setNumberOfLines (0);
    text->setText (style::localized (key));
    panel->addSubview (text);
    auto button = std::make_shared<ui::Button> (SC::RectMake_baseEqual (150, 74, 100, 32));
    button->setBackgroundColour (style::buttonBack);
    button->borderColour = style::buttonBorder;
    button->borderWidth = 2.0;
    button->setTitle (style::localized ("Tutorial_AlertClose01"));
    button->setTitleColour (style::text);
    button->addTarget (ui::Control::touchUpInside, [close = std::move (close)] (ui::Control&, ui::Control::Event) { close(); });
    panel->addSubview (button);
    // In design units the button ends at 74 + 32 = 106, so the panel becomes 126 high. Centring
    // has to come after this, or the panel would sit too low.
    panel->setHeight (button->getFrame().getBottom() + d (20));
    panel->setCenter (getBounds().getCentre());
    addSubview (panel);
    // Kept as members so that the open alert and its button can be reached after this call
    // returns.
    alertPanel = panel;
    alertButton = button;
}

void TutorialView::auto_load_R()
{
    // Deck index 1 is deck 2, and track 4 is the one demoLoadOf gives that deck in lessons 2, 7
    // and 8. This lets a step fill deck 2 later than auto_load does.
    Tutorialhelper::loadDemoTrack (screen, 1, 4);
    musicPlay_R();
}

// Common closing page. The lesson number must still be the finished lesson's when this is called,
// since the text, the count and the follower are taken from it.
void TutorialView::sectionEnd()
{
    scrClear();
    chgProgressChiAdd();
    if (const auto* key = closingText (selectMenuNum))
        centredBox (key);
    // Lesson 8 ends on a fixed count, which replaces the one just added.
    if (selectMenuNum == 8)
        chgProgressChi (9);
    // Captured by value, so the button keeps its follower even if selectMenuNum changes while the
    // page is up, as it does in closePerformancePanel.
    const bool viewing = selectMenuNum == 2;
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this, viewing] { viewing ? viewing_end_judge() : dispTutorialMenu(); });
    guideAnimation (*nextBtn);
}

// Routes the first play press on deck 1 to the lesson's next step. Lessons 4 to 6 split here: the
// entry controller has pads and goes to a pad step, while the app alone has to open the
// performance panel first.
void TutorialView::playBtn_L()
{
    // Stopped first, so that pressing play again during a later step does not run this routing a
    // second time.
    stopObserving ("NotificationPlay_1");
    withdrawControl ("PlayPause", 1);
    const bool entry = entryControllerConnected();
    switch (selectMenuNum)
    {
        case 1: runLessonStep ("selectMusic_2"); break;
        case 2: case 7: case 8: runLessonStep ("musicPlay_R"); break;
        case 3: runLessonStep ("filter_reseting"); break;
        case 4: runLessonStep (entry ? "hotCue_PadTap" : "performancePanelL"); break;
        case 5: runLessonStep (entry ? "loop_PadTap" : "performancePanelL"); break;
        case 6: runLessonStep (entry ? "fx_PadTap" : "performancePanelL"); break;
        default: break;
    }
}

void TutorialView::playBtn_R()
{
    stopObserving ("NotificationPlay_2");
    // musicPlay_R hid the label for its own page, so it is shown again here.
    progressLabel->setHidden (false);
    withdrawControl ("PlayPause", 2);
    switch (selectMenuNum)
    {
        // Lessons 4 and 6 have no follower for a play press on deck 2 and fall to the default.
        case 1: case 3: case 5: case 7: case 8: runLessonStep ("sync_R"); break;
        case 2: runLessonStep ("viewing_pushHeadPhoneCue"); break;
        default: break;
    }
}

void TutorialView::syncBtn_R()
{
    stopObserving ("NotificationSync_2");
    // sync_R shows this title in lesson 3; it must not stay over the next page.
    titleLabel->setHidden (true);
    withdrawControl ("Sync", 2);
    const bool entry = entryControllerConnected();
    switch (selectMenuNum)
    {
        // With the entry controller the mix is done with the two channel faders, without it with
        // the crossfader on the screen.
        case 1: case 5: runLessonStep (entry ? "chgChFader_DownUp_Ready" : "chgCrossFader_R"); break;
        // Without the entry controller the filter lesson goes on as the mix
        // lesson does (the crossfader), rather than stopping here.
        case 3: runLessonStep (entry ? "chgFilter_ChFader_DownUp_Ready" : "chgCrossFader_R"); break;
        case 7: runLessonStep ("transitionFX_select"); break;
        case 8: runLessonStep ("phraseSync_centerDesc"); break;
        default: break;
    }
}

// The crossfader page for several lessons: it cuts out and frames the fader, adds an arrow and the
// lesson's words, moves pair 0 beside the fader and then arms the check for the right end. Next
// stays hidden at first.
void TutorialView::chgCrossFader_R()
{
    scrClear();
    chgProgressChiAdd();
    const auto crossFader = target ("CrossFader");
    // Adds 8 on each side, so a fader of 100 by 20 gives a target of 116 by 36 that leaves room
    // for the finger and the border.
    const auto r = crossFader.expanded (8.0);
    targetFrame (r, true);
    if (selectMenuNum == 8)
    {
        // Lesson 8 keeps the wave area in view through a second hole, but touches pass only at the
        // fader.
        shared().passThroughActive = true;
        shared().passThroughPath = r;
        dimHelper.dimViewWithPosition ({ shell::CommonDefinition::stringFromRect (target ("WaveArea")),
                                         shell::CommonDefinition::stringFromRect (r) },
                                       *this);
        illustration ("img_tutorial_KZT-410", kFullPage);
        bringSubviewToFront (endBtn.get());
    }
    else
        singleCutView (r, true);
    const auto arrowSize = SC::SizeMake (50, 27);
    // Centred over the target, with its lower edge on the target's top.
    auto arrow = std::make_shared<ui::ImageView> (ui::Rect (r.getCentreX() - arrowSize.width / 2.0, r.getY() - arrowSize.height,
                                                            arrowSize.width, arrowSize.height));
    arrow->image = ui::Image::named ("img_tutorial_arrow_right");
    arrow->tag = 1;
    arrow->userInteractionEnabled = false;
    addSubview (arrow);
    const char* words = selectMenuNum == 1   ? "TutorialMixAPP_09Word01"
                        : selectMenuNum == 5 ? "TutorialLoopAPP_13Word01"
                        : selectMenuNum == 7 ? "TutorialTransitionfxAPP_04Word01"
                        : selectMenuNum == 8 ? "TutorialPhrasesyncAPP_06Word01"
                                             : nullptr;
    // Lesson 3 comes here without the entry controller and has no words of its own, so it shows no
    // bubble.
    if (words != nullptr)
        createFukiLabel ({ 330, 0 }, r, style::localized (words), -1, true, *this);
    const auto pairFrame = okLabels[0]->getFrame();
    // Moved from its usual place to 38 past the fader's right end and centred on it vertically: a
    // pair 20 high beside a centre at 300 starts at 290.
    okLabels[0]->setFrame (pairFrame.withPosition (crossFader.getRight() + 38.0, r.getCentreY() - pairFrame.getHeight() / 2.0));
    ngLabels[0]->setFrame (okLabels[0]->getFrame());
    bringSubviewToFront (okLabels[0].get());
    bringSubviewToFront (ngLabels[0].get());
    checkRsltDisp (false, *okLabels[0], *ngLabels[0], false);
    const bool phraseSync = selectMenuNum == 8;
    // Lesson 8 leaves through phraseSync_end and the others through chgCrossFader_Right_End. The
    // choice is fixed when the button is made.
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01",
                           [this, phraseSync] { phraseSync ? runLessonStep ("phraseSync_end") : chgCrossFader_Right_End(); });
    nextBtn->setHidden (true);
    tutorialHelper->chk_CrossFader = true;
    // A far-left target an earlier check left behind would win over this one.
    tutorialHelper->chk_CrossFader_left = false;
    tutorialHelper->chk_CrossFader_right = true;
    // Has to follow the flags above, since the stored state is judged against them.
    tutorialHelper->rejudge();
    observe ("NotificationCntlChF", [this] (const platform::Notification& n) { updCntlData (1, n); });
}

// Ends the crossfader check and sends each lesson on. Lesson 1 must go through mix_end, not
// sectionEnd, because mix_end also does the unlocking on a first start.
void TutorialView::chgCrossFader_Right_End()
{
    stopObserving ("NotificationCntlChF");
    // The crossfader's target goes back to its centre for later checks.
    tutorialHelper->chk_CrossFader_right = false;
    switch (selectMenuNum)
    {
        case 1: mix_end(); break;
        case 5: runLessonStep ("loop_close"); break;
        case 7: runLessonStep ("transitionFX_movieList"); break;
        case 3: case 8: sectionEnd(); break;
        default: break;
    }
}

// Runs when the browser or the settings close. Just one of the two was being observed, but both
// are stopped so that the step serves either case.
void TutorialView::afterClose()
{
    stopObserving ("NotificationBrowseClose");
    stopObserving ("NotificationSettingClose");
    // selectMusic_2 hides the end button while a track is being chosen.
    endBtn->setHidden (false);
    // The animation gets a temporary view made from the stored frame, so it does not depend on the
    // frame's own view still being on screen. An empty frame means there is no target to point at.
    if (! guideFrame.isEmpty())
        guideAnimation (ui::View (guideFrame));
}

// Withdraws the two channel faders that chgChFader_DownUp_Ready allowed, with one refresh for
// both.
void TutorialView::enableChFader()
{
    if (! entryControllerConnected())
        return;
    allowList().removeFilter ("ChannelFader", 1);
    allowList().removeFilter ("ChannelFader", 2);
    allowList().refresh (kEntryModel);
}

// The route of lessons 4 to 6 without the entry controller: the player opens the performance
// panel, and performancePanel_selectMenu then asks for the lesson's entry in it.
void TutorialView::performancePanelL()
{
    scrClear();
    chgProgressChiAdd();
    const auto r = target ("PerformP");
    createFukiLabel ({ 260, 40 }, r, style::localized ("TutorialHotcueAPP_02Word01"), -1, false, *this);
    singleCutView (r, true);
    targetFrame (r, true);
    observe ("NotificationOpenPanel", [this] (const platform::Notification&) { performancePanel_selectMenu(); });
}

void TutorialView::performancePanel_selectMenu()
{
    stopObserving ("NotificationOpenPanel");
    scrClear();
    chgProgressChiAdd();
    dimPadMode_L (2);
    struct Choice
    {
        const char* words;
        int entry, textLocation;
        bool pointerRight;
        const char* next;
    };
    // Left unset here; each lesson with an entry fills it, and the default returns before it is
    // read.
    Choice choice;
    switch (selectMenuNum)
    {
        // The entry numbers 1, 2 and 5 must agree with the entries table in dimPadMode_L. One
        // places the frame and the other decides where touches pass, so a mismatch would frame an
        // entry that cannot be tapped.
        case 4: choice = { "TutorialHotcueAPP_03Word01", 1, -1, false, "selectHotCue" }; break;
        case 5: choice = { "TutorialLoopAPP_03Word01", 2, -1, true, "selectLoop_1" }; break;
        case 6: choice = { "TutorialEffectAPP_03Word01", 5, 1, false, "selectFx_1" }; break;
        default: return;
    }
    const auto r = shell::CommonDefinition::getPerformancePanelRect (choice.entry);
    targetFrame (r, true);
    createFukiLabel ({ 240, 40 }, r, style::localized (choice.words), choice.textLocation, choice.pointerRight, *this);
    // The callback runs after choice has gone out of scope, so it takes its own copy of the name.
    const juce::String next (choice.next);
    observe ("NotificationPanelMenuSel", [this, next] (const platform::Notification&) {
        stopObserving ("NotificationPanelMenuSel");
        runLessonStep (next);
    });
}

// Mode 1 serves the pad mode bar and shows its title and the lesson's button. Any other mode
// serves the panel menu and shows the whole panel. In both, touches pass just at the lesson's own
// choice, so the other entries can be seen but not tapped.
void TutorialView::dimPadMode_L (int mode)
{
    const int lesson = selectMenuNum;
    // The index picks from both tables below: lesson 6 gives 2, which is the pad FX button in mode
    // 1 and entry 5 in the menu. Other lessons give -1 and leave the chosen area empty.
    const int index = lesson == 4 ? 0 : lesson == 5 ? 1 : lesson == 6 ? 2 : -1;
    juce::StringArray holes;
    ui::Rect chosen;
    if (mode == 1)
    {
        const char* const names[] = { "PadModeHotCueL", "PadModeLoopL", "PadModePadFxL" };
        if (index >= 0)
            chosen = target (names[index]);
        holes.add (shell::CommonDefinition::stringFromRect (target ("PadModeTitleL")));
        holes.add (shell::CommonDefinition::stringFromRect (chosen));
    }
    else
    {
        const long entries[] = { 1, 2, 5 };
        if (index >= 0)
            chosen = shell::CommonDefinition::getPerformancePanelRect (entries[index]);
        holes.add (shell::CommonDefinition::stringFromRect (target ("PerformP_Frame")));
    }
    shared().passThroughActive = true;
    shared().passThroughPath = chosen;
    dimHelper.dimViewWithPosition (holes, *this);
}

// ---- shared deck steps ----------------------------------------------------------

void TutorialView::playPage (int deckNumber, bool animate)
{
    const bool left = deckNumber == 1;
    // A loaded track is what leads to this page in lesson 1, so loading another one must not build
    // it again.
    stopObserving (left ? "NotificationLeftDeck" : "NotificationRightDeck");
    if (entryControllerConnected())
    {
        allowControl ("PlayPause", deckNumber);
        illustration (left ? "img_tutorial_KZT410_play_d1" : "img_tutorial_KZT410_play_d2", kFullPage);
        frontControls();
        makeBox (left ? "TutorialMixKZT410_07Word01" : "TutorialMixKZT410_10Word01", 53, 1);
    }
    else
    {
        const auto r = target (left ? "PlayBtnL" : "PlayBtnR");
        // Only deck 2 asks to keep the loop panel in view: in lesson 5 the panel is opened after
        // deck 1 has started.
        cutTo (r, animate, ! left);
        createFukiLabel (left ? ui::Size { 0, 0 } : ui::Size { 220, 40 }, r,
                         style::localized (left ? "TutorialMixAPP_04Word01" : "TutorialMixAPP_07Word01"), -1, ! left, *this);
    }
    observe (left ? "NotificationPlay_1" : "NotificationPlay_2", [this, left] (const platform::Notification&) {
        left ? playBtn_L() : playBtn_R();
    });
}

void TutorialView::cutTo (ui::Rect r, bool animate, bool keepLoopPanel)
{
    // In the loop lesson the loop panel's wave area stays in view.
    if (keepLoopPanel && selectMenuNum == 5)
    {
        // The true gives the button a hole of its own beside the wave area. The animate argument
        // has no effect on this route, since dimPerformanceWaveArea animates its frame itself.
        dimPerformanceWaveArea (r, true);
        return;
    }
    singleCutView (r, true);
    targetFrame (r, animate);
}

void TutorialView::musicPlay_L()
{
    scrClear();
    chgProgressChiAdd();
    // On a retry the count stays hidden, as it does in chgChFader_DownUp_Ready.
    progressLabel->setHidden (retry);
    // In the first two lessons the guide follows once the browser or the
    // settings have closed.
    playPage (1, selectMenuNum != 1 && selectMenuNum != 2);
}

void TutorialView::musicPlay_R()
{
    scrClear();
    chgProgressChiAdd();
    // Brings back the end button that selectMusic_2 hid, in case the track was loaded before the
    // browser closed and afterClose has not run yet.
    endBtn->setHidden (false);
    progressLabel->setHidden (true);
    // In lesson 1 the browser may still be open when the track has loaded, so the animation is
    // left to afterClose.
    playPage (2, selectMenuNum != 1);
}

// Asks for the sync button of deck 2. The lessons differ in their words; lesson 3 also gets a
// title with the entry controller, and no bubble without it.
void TutorialView::sync_R()
{
    scrClear();
    chgProgressChiAdd();
    const int lesson = selectMenuNum;
    if (entryControllerConnected())
    {
        illustration ("img_tutorial_KZT410_bsync_d2", kFullPage);
        if (lesson == 1)
            makeBox ("TutorialMixKZT410_11Word01", 53, 1);
        else if (lesson == 3 || lesson == 5 || lesson == 7 || lesson == 8)
        {
            if (lesson == 3)
            {
                titleLabel->setText (style::localized ("TutorialFilterKZT410_07Word01"));
                titleLabel->setHidden (false);
            }
            auto box = makeBox ("TutorialFilterKZT410_07Word02", 53, 1);
            // A visible title takes the top of the page, so the box moves down by its height and a
            // gap. At design scale a title 30 high moves a box from 53 to 103.
            if (! titleLabel->isHidden())
                box->setY (box->y() + titleLabel->height() + d (20));
        }
        frontControls();
        bringSubviewToFront (titleLabel.get());
        // Calls on the screen count decks from 0 and the allow list counts from 1, so the 1 here
        // and the 2 below are the same deck.
        Tutorialhelper::masterTempoON (screen, 1);
        allowControl ("Sync", 2);
    }
    else
    {
        const auto r = target ("SyncBtnR");
        if (lesson == 1)
            createFukiLabel ({ 380, 120 }, r, style::localized ("TutorialMixAPP_08Word01"), -1, true, *this);
        else if (lesson == 5 || lesson == 7 || lesson == 8)
            createFukiLabel ({ 300, 80 }, r, style::localized ("TutorialLoopAPP_12Word01"), -1, true, *this);
        cutTo (r, true, true);
    }
    observe ("NotificationSync_2", [this] (const platform::Notification&) { syncBtn_R(); });
}

// Reached with the entry controller connected, so the list is changed without asking. The faders
// must be allowed before awaitDump requests their positions. In lesson 1, mix_end withdraws them
// through enableChFader.
void TutorialView::chgChFader_DownUp_Ready()
{
    scrClear();
    chgProgressChiAdd();
    if (retry)
        progressLabel->setHidden (true);
    allowList().addFilter ("ChannelFader", 1);
    allowList().addFilter ("ChannelFader", 2);
    allowList().refresh (kEntryModel);
    awaitDump (
        [] (Tutorialhelper& driver) {
            driver.chk_ChFader = true;
            driver.chk_chFader1_down = true;
            driver.chk_chFader2_up = true;
        },
        [this] { chgChFader_DownUp(); });
}

// Asks the controller where its controls stand and runs then when the answer arrives. The targets
// function runs at once, inside the started check, while then is kept for later and has to stop
// the dump observer itself.
void TutorialView::awaitDump (std::function<void (Tutorialhelper&)> targets, std::function<void()> then)
{
    auto& driver = *tutorialHelper;
    driver.dumpCheck_Start();
    targets (driver);
    // The stored states follow the new targets, so that the next move is
    // heard as a change from there.
    driver.rejudge();
    // Registered before the request, so that even an immediate answer finds its observer.
    observe ("NotificationCntlCompDump", [then = std::move (then)] (const platform::Notification&) { then(); });
    allowList().requestControlDump();
}

void TutorialView::chgChFader_DownUp()
{
    stopObserving ("NotificationCntlCompDump");
    auto states = tutorialHelper->getChFaderData();
    // The loop below reads two states. Any other number of them is taken as no usable answer, and
    // both faders start as not in place.
    if (states.size() != 2)
        states.assign (2, false);
    const int lesson = selectMenuNum;
    if (lesson == 8)
        illustration ("img_tutorial_KZT410_phsync_mix", { 30, 199, 222, 123 });
    else
        illustration ("img_tutorial_KZT410_chfader_mix", kFullPage);
    const ui::Point at[] = { { 134, 320 }, { 470, 205 } };
    for (size_t n = 0; n < 2; ++n)
    {
        // Lesson 8 keeps its two pairs outside the view instead of leaving them out, so the same
        // state updates run without showing any labels.
        const auto origin = lesson == 8 ? ui::Point (-100, -100) : SC::RectMake_baseEqual (at[n].x, at[n].y, 0, 0).getPosition();
        okLabels[n]->setOrigin (origin);
        ngLabels[n]->setOrigin (origin);
        bringSubviewToFront (okLabels[n].get());
        bringSubviewToFront (ngLabels[n].get());
        checkRsltDisp (states[n], *okLabels[n], *ngLabels[n], false);
    }
    frontControls();
    if (lesson == 8)
        singleCutView (target ("WaveArea"), false);
    const char* words = lesson == 1 ? "TutorialMixKZT410_12Word01" : lesson == 5 ? "TutorialLoopKZT410_14Word01" : "TutorialPhrasesyncKZT410_09Word01";
    makeBox (words, 53, 1);
    // Next also takes the check down: both observers and both targets go before the next step
    // starts. The lesson number is captured, so the follower is the one that belonged to this
    // page.
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this, lesson] {
        stopObserving ("NotificationCntlChFDown_1");
        stopObserving ("NotificationCntlChFUp_2");
        tutorialHelper->chk_chFader1_down = tutorialHelper->chk_chFader2_up = false;
        if (lesson == 1)
            mix_end();
        else
            runLessonStep (lesson == 5 ? "loop_close" : "phraseSync_end");
    });
    nextBtn->setHidden (true);
    observe ("NotificationCntlChFDown_1", [this] (const platform::Notification& n) { updCntlData (1, n); });
    observe ("NotificationCntlChFUp_2", [this] (const platform::Notification& n) { updCntlData (2, n); });
    // The dump may already have found both faders in place. No move would follow then, so Next is
    // checked once without waiting for one.
    ctrlNextCheck();
}

// Comes after hotCue_Close and shows the finished lesson's closing page.
void TutorialView::closePerformancePanel()
{
    stopObserving ("NotificationClosePanel");
    sectionEnd();
    // Must come after sectionEnd, which picks the closing text by this number: done earlier,
    // lesson 4 would end with the text of lesson 1.
    selectMenuNum = 1;
}

// ---- mix lesson -----------------------------------------------------------------

void TutorialView::mix_title()
{
    scrClear();
    selectMenuNum = 1;
    titleLabel->setText (style::localized ("TutorialMixKZT410_01Word01"));
    titleLabel->setHidden (false);
    infoLabel->setText (style::localized ("TutorialMixKZT410_01Word02"));
    infoLabel->setHidden (false);
    progressLabel->setHidden (false);
    chgProgressPar (8);
    chgProgressChi (1);
    const bool entry = entryControllerConnected();
    // The entry controller goes through check_readyDump first, while the app alone goes straight
    // to choosing a track. The route is fixed when the page is built, not when Next is pressed.
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this, entry] { entry ? check_readyDump() : selectMusic_1(); });
    guideAnimation (*nextBtn);
    // Without the controller the mixer on the screen is put into its starting state here; on the
    // other route that is left to the steps that follow.
    if (! entry)
        Tutorialhelper::mixerReset (screen);
}

// Shared page for choosing a track. The deck's load button is cut out, and the loaded notification
// named by the caller both ends the step and decides which deck's play page follows.
void TutorialView::selectMusic (const char* targetName, const char* boxKey, bool pointerRight, const char* loaded)
{
    scrClear();
    chgProgressChiAdd();
    progressLabel->setHidden (false);
    // Set before the button can be tapped, so the browser already knows of the tutorial when it
    // opens.
    browser::BrowseParams::sharedInstance().isTutorialMode = true;
    const auto hole = target (targetName);
    singleCutView (hole, true);
    targetFrame (adjustRectBorderWidth (hole), true);
    centredBox (boxKey);
    createFukiLabel ({ 0, 0 }, adjustRectBorderWidth (hole), style::localized ("TutorialMixKZT410_05Word02"), 1, pointerRight, *this);
    // Compares the text of the name, so a notification other than the left deck's leads to the
    // page of deck 2.
    const bool left = juce::String (loaded) == "NotificationLeftDeck";
    observe (loaded, [this, left] (const platform::Notification&) { left ? musicPlay_L() : musicPlay_R(); });
    // Loading and closing are heard separately: the first builds the play page, the second starts
    // its guide animation through afterClose.
    if (! entryControllerConnected())
        observe ("NotificationBrowseClose", [this] (const platform::Notification&) { afterClose(); });
}

void TutorialView::selectMusic_1()
{
    selectMusic ("SelectDeck_L", "TutorialMixKZT410_05Word01", false, "NotificationLeftDeck");
}

void TutorialView::selectMusic_2()
{
    stopObserving ("NotificationLeftDeck");
    selectMusic ("SelectDeck_R", "TutorialMixKZT410_08Word01", true, "NotificationRightDeck");
    // Hidden after the page is built and shown again by afterClose or musicPlay_R.
    endBtn->setHidden (true);
}

void TutorialView::mix_end()
{
    enableChFader();
    sectionEnd();
    // Only on a first start is the next stage unlocked here, with 2; firstStart_end later passes
    // 4.
    if (firstStart())
        updUnLockNo (2);
}

// ---- viewing lesson -------------------------------------------------------------

void TutorialView::viewing_title()
{
    scrClear();
    selectMenuNum = 2;
    const bool entry = entryControllerConnected();
    // As in mix_title, only the route without the entry controller resets the mixer on the screen.
    if (! entry)
        Tutorialhelper::mixerReset (screen);
    // The route with the entry controller is counted as one step longer.
    chgProgressPar (entry ? 9 : 8);
    chgProgressChi (1);
    progressLabel->setHidden (false);
    titleLabel->setText (style::localized ("TutorialHeadphoneKZT410_02Word01"));
    titleLabel->setHidden (false);
    illustration ("img_tutorial_ill_1", { 141, 166, 400, 175 });
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { viewing_confirm(); });
    guideAnimation (*nextBtn);
}

// Lets the player take the headphone lesson or leave it. Yes goes on to viewing_readyInfo, and No
// goes to viewing_end_judge, the same place the finished lesson ends.
void TutorialView::viewing_confirm()
{
    scrClear();
    chgProgressChiAdd();
    auto box = makeBox ("TutorialHeadphoneKZT410_01Word02", 53, 1);
    box->userInteractionEnabled = true;
    // The buttons hang 8 below the text box, whose height depends on the translation, so they are
    // first made at the origin and then given their real frame.
    const double buttonsY = box->bottom() + d (8);
    const auto buttonFrame = [&] (double x) {
        const auto r = SC::RectMake_baseEqual (x, 0, 100, 32);
        return ui::Rect (r.getX(), buttonsY, r.getWidth(), r.getHeight());
    };
    auto yes = makeNextBtn ({ 0, 0, 100, 32 }, "TutorialHeadphoneKZT410_01Button01", [this] { viewing_readyInfo(); });
    yes->setFrame (buttonFrame (140));
    yes->tag = 1;
    auto no = makeNextBtn ({ 0, 0, 100, 32 }, "TutorialHeadphoneKZT410_01Button02", [this] { viewing_end_judge(); });
    // Starts at 317. The first button covers 140 to 240, so 77 design units lie between them.
    no->setFrame (buttonFrame (217 + 100));
    no->tag = 1;
    illustration ("img_tutorial_ill_3", { 141, 220, 395, 139 });
    // Set by hand, since this page has no target frame and the guide belongs to the Yes button.
    guideFrame = yes->getFrame();
    guideAnimation (*yes);
    // This page has two buttons where others have nextBtn, so they are held here instead.
    confirmButtons = { yes, no };
}

void TutorialView::viewing_readyInfo()
{
    scrClear();
    chgProgressChiAdd();
    progressLabel->setHidden (false);
    makeBox ("TutorialHeadphoneKZT410_03Word01", 53, 1);
    illustration ("img_tutorial_ill_4", { 141, 175, 395, 139 });
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { viewing_openSetting(); });
    guideAnimation (*nextBtn);
}

void TutorialView::viewing_openSetting()
{
    scrClear();
    chgProgressChiAdd();
    centredBox ("TutorialHeadphoneKZT410_04Word01");
    const auto hole = target ("Setting");
    singleCutView (hole, true);
    targetFrame (hole, true);
    createFukiLabel ({ 0, 0 }, hole, style::localized ("TutorialHeadphoneKZT410_04Word02"), 1, false, *this);
    // Through the settings store, so that the routing follows; the run's
    // snapshot puts the user's value back at the end.
    PreferenceManager::sharedManager().setValue ("Audio Split", 0);
    // The step waits for this notification from the settings, not for their closing; without the
    // entry controller the closing is heard as well, to bring back the guide.
    observe ("NotificationSetSpritEnd", [this] (const platform::Notification&) { viewing_spritEnd(); });
    if (! entryControllerConnected())
        observe ("NotificationSettingClose", [this] (const platform::Notification&) { afterClose(); });
}

void TutorialView::viewing_spritEnd()
{
    stopObserving ("NotificationSetSpritEnd");
    // The headphone volume starts from its centre before the cue is tried. The entry controller
    // then goes through check_readyDump, and the app alone loads its tracks at once: track 4 on
    // deck 2 and track 1 on deck 1.
    Tutorialhelper::headPhoneVolumeResetCenter (screen);
    if (entryControllerConnected())
        check_readyDump();
    else
        auto_load();
}

void TutorialView::viewing_pushHeadPhoneCue()
{
    scrClear();
    chgProgressChiAdd();
    nextBtn = makeNextBtn (kNextFrame, "Tutorial_NextButton01", [this] { viewing_end(); });
    // pushHeadPhoneCue shows it once the cue has been pressed.
    nextBtn->setHidden (true);
    auto picture = illustration ("img_tutorial_ill_2", { 60, 169, 229, 175 });
    if (entryControllerConnected())
    {
        makeBox ("TutorialHeadphoneKZT410_13Word01", 53, 1);
        allowControl ("HeadphoneCue", 2);
        illustration ("img_tutorial_KZT410_hpcue_d2", kFullPage);
    }
    else
    {
        // Only the text is set here; pushHeadPhoneCue makes the title visible at the first press.
        titleLabel->setText (style::localized ("TutorialHeadphoneAPP_08Word02"));
        const auto r = target ("HeadPhoneCueR");
        createFukiLabel ({ 160, 0 }, r, style::localized ("TutorialHeadphoneAPP_08Word01"), 1, true, *this);
        singleCutView (r, true);
        targetFrame (r, true);
        // Without the controller's picture beside it, this one moves to the middle of the page and
        // keeps its height on the screen.
        picture->setCenter ({ getBounds().getCentreX(), picture->getCenter().y });
    }
    frontControls();
    bringSubviewToFront (nextBtn.get());
    observe ("NotificationHeadCue_2", [this] (const platform::Notification&) { pushHeadPhoneCue(); });
}

// The cue button switches on and off, and Next follows it: the first press shows Next, the second
// hides it again. The player can therefore go on only after an odd number of presses.
void TutorialView::pushHeadPhoneCue()
{
    // A press can be reported when there is no button to show, and is then ignored.
    if (nextBtn == nullptr)
        return;
    nextBtn->setHidden (! nextBtn->isHidden());
    titleLabel->setHidden (false);
    if (! nextBtn->isHidden())
        guideAnimation (*nextBtn);
}

void TutorialView::viewing_end()
{
    // Stopped before the closing page makes its own Next, which a further cue press would
    // otherwise hide.
    stopObserving ("NotificationHeadCue_2");
    withdrawControl ("HeadphoneCue", 2);
    sectionEnd();
}

// Ends the lesson for both the finished and the declined case: a first start gets the final
// message, and any other run returns to the menu.
void TutorialView::viewing_end_judge()
{
    if (firstStart())
        firstStart_end();
    else
        dispTutorialMenu();
}

void TutorialView::firstStart_end()
{
    scrClear();
    progressLabel->setHidden (true);
    // The unlocking is done before the message appears, so it does not depend on the player
    // closing it. The alert's button then ends the tutorial.
    updUnLockNo (4);
    showAlertPanel ("Tutorial_EndWord02", [this] { pushEndTutorialYES(); });
}

} // namespace tutorial
