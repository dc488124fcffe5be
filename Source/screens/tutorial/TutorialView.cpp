/*
 * Runs the tutorial as a layer over the deck screen: a choice page, a check of the controller's
 * control positions, a lesson menu and the way into each lesson. startTutorial saves the settings
 * and picks the first page; from there every page clears the one before it with scrClear and names
 * its successor in a button action or a notification handler. selectMenuNum (0 outside a lesson, 1
 * to 8 for a lesson) and retry decide where the shared check pages lead. The pass-through flags
 * live in shared() and steer hitTest. TutorialEnd detaches the handlers first and then puts the
 * user's settings back.
 */
#include "TutorialView.h"
#include "Source/screens/deck/TransitionFxViewController.h"
#include "TutorialSettingsSnapshot.h"
#include "TutorialStyle.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Font.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/controller/MidiFilterManager.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/browser/BrowseParams.h"
#include "Source/screens/browser/BrowseRootViewController.h"
#include "Source/screens/deck/DeckButton_DisplayMode.h"
#include "Source/screens/deck/DeckDJSystemNotifyChangeConnectedDevice.h"
#include "Source/screens/shell/SizeCompatibility.h"

#include <cmath>

namespace tutorial
{

namespace
{
using SC = shell::SizeCompatibility;

const char* const kEntryController = "KZT-410";
using style::d;
const auto& kText = style::text;
const auto& kButtonBack = style::buttonBack;
const auto& kButtonBorder = style::buttonBorder;
const auto& kBoxBorder = style::boxBorder;
const auto& kOk = style::guide;
// Below zero, so the tag never marks a cover as page content for scrClear; a cover goes away with
// the panel or menu that holds it.
constexpr int kCoverTag = -98;

djplay::MidiFilterManager& filter()
{
    return djplay::MidiFilterManager::getInstance();
}

// Lays the words out with word wrap at the given width and rounds the height up, so the last line
// is not cut. A width below 1 is laid out as 1.
double fittedHeight (const juce::String& words, const juce::Font& font, double width)
{
    juce::AttributedString attributed (words);
    attributed.setFont (font);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setJustification (juce::Justification::centred);
    juce::TextLayout layout;
    layout.createLayout (attributed, (float) std::max (1.0, width));
    return std::ceil (layout.getHeight());
}

// The default tag of 1 makes the label page content that scrClear removes; labels meant to last
// for the whole run get tag 0 from their creator.
std::shared_ptr<ui::Label> baseLabel (double size)
{
    auto label = std::make_shared<ui::Label> (SC::RectMake_baseEqual (59, 53, 550, 83));
    label->setBackgroundColour (juce::Colours::black);
    label->setTextColour (kText);
    label->setFont (ui::Font::system (d (size)));
    label->setJustification (juce::Justification::centred);
    label->setNumberOfLines (0);
    label->borderColour = kBoxBorder;
    label->borderWidth = 1.0;
    label->cornerRadius = 2.0;
    label->tag = 1;
    return label;
}

// The box keeps its place and width and takes the height of its text.
void adjustHeight (ui::Label& label, const juce::String& words)
{
    // The label's width must be final before this runs, because the wrapping depends on it. Text
    // 40 high at a screen factor of 1 gives a box of 40 + 16 = 56.
    label.setText (words);
    label.setHeight (fittedHeight (words, label.getFont(), label.width()) + d (16.0));
}

// Starts hidden. An OK and an NG label share one position on a check page, and checkRsltDisp shows
// one of the two.
std::shared_ptr<ui::Label> resultLabel (bool ok)
{
    auto label = std::make_shared<ui::Label> (SC::RectMake_baseEqual (0, 0, 62, 22));
    label->setHidden (true);
    label->setBackgroundColour (ok ? kOk : juce::Colours::black);
    label->setTextColour (juce::Colours::white);
    label->setFont (ui::Font::system (d (18)));
    label->setJustification (juce::Justification::centred);
    label->cornerRadius = 2.0;
    if (! ok)
    {
        label->borderColour = kBoxBorder;
        label->borderWidth = 2.0;
    }
    label->setText (style::localized (ok ? "CommonButtunOK" : "CommonButtunNG"));
    return label;
}

std::shared_ptr<ui::View> cover (ui::Rect frame)
{
    auto view = std::make_shared<ui::View> (frame);
    view->setBackgroundColour (juce::Colours::black.withAlpha (0.8f));
    view->tag = kCoverTag;
    return view;
}
} // namespace

// ---- check pages --------------------------------------------------------------

struct TutorialView::CheckPage
{
    // Asks the helper for one flag per label pair, true when that control already stands where the
    // page wants it.
    std::vector<bool> (Tutorialhelper::*states)() const;
    // The length of controls, notifications and pairs alike. It also indexes okLabels and
    // ngLabels, so it must not exceed kPairs.
    size_t count;
    std::vector<std::pair<const char*, int>> controls; // what the next page withdraws
    std::vector<const char*> notifications;            // pair n+1 hears notifications[n]
    const char* image;
    ui::Rect imageFrame;
    const char* textKey;
    // Origins of the OK/NG pairs in design points; a negative x centres the pair on the
    // illustration.
    std::vector<ui::Point> pairs;
};

namespace
{
// Takes the lesson number, which is the menu button's index plus 1. Both the dump set-up and the
// cross fader page ask here, so the side the helper checks and the side the picture shows agree.
bool crossFaderLeftLesson (int lesson)
{
    return lesson == 2 || lesson == 4 || lesson == 6 || lesson == 7;
}

// The notifications of all check pages together, including both variants for deck 2's channel
// fader. A page that gets a new notification needs it here too, or its handler stays registered on
// the following pages.
const std::vector<const char*>& everyCheckNotification()
{
    static const std::vector<const char*> names {
        "NotificationCntlChFader_1", "NotificationCntlChFader_2", "NotificationCntlChFUp_2", "NotificationCntlEQHigh_1",
        "NotificationCntlEQMid_1",   "NotificationCntlEQLow_1",   "NotificationCntlEQHigh_2", "NotificationCntlEQMid_2",
        "NotificationCntlEQLow_2",   "NotificationCntlFilter_1",  "NotificationCntlFilter_2", "NotificationCntlTempo_1",
        "NotificationCntlTempo_2",   "NotificationCntlChF"
    };
    return names;
}
} // namespace

// Shows check page 0 to 4, or passes straight on when its controls are already in place. Each
// entry of next calls runCheck with the following index, so with every control right the chain
// runs from the faders to check_end without drawing a page; on a retry it leaves after page 0.
void TutorialView::runCheck (int index)
{
    const bool lesson7 = selectMenuNum == 7, left = crossFaderLeftLesson (selectMenuNum);
    const ui::Rect full (15, 15, 637, 345), lower (15, 134, 637, 226);
    // Built on each call because pictures, texts and one notification depend on the lesson: lesson
    // 7 wants deck 2's fader at the top, and the lessons of crossFaderLeftLesson want the cross
    // fader at the left.
    const CheckPage pages[] = {
        { &Tutorialhelper::getChFaderData, 2, { { "ChannelFader", 1 }, { "ChannelFader", 2 } },
          { "NotificationCntlChFader_1", lesson7 ? "NotificationCntlChFUp_2" : "NotificationCntlChFader_2" },
          lesson7 ? "img_tutorial_KZT410_chfader_both_top" : "img_tutorial_KZT410_chfader_d1_top", full,
          lesson7 ? "TutorialTransitionfxKZT410_02Word01" : "TutorialSetupKZT410_07Word01",
          { { 120, 175 }, lesson7 ? ui::Point (487, 175) : ui::Point (487, 315) } },
        { &Tutorialhelper::getEQData, 6,
          { { "EQHigh", 1 }, { "EQMid", 1 }, { "EQLow", 1 }, { "EQHigh", 2 }, { "EQMid", 2 }, { "EQLow", 2 } },
          { "NotificationCntlEQHigh_1", "NotificationCntlEQMid_1", "NotificationCntlEQLow_1", "NotificationCntlEQHigh_2",
            "NotificationCntlEQMid_2", "NotificationCntlEQLow_2" },
          "img_tutorial_KZT410_eq_cen", lower, "TutorialSetupKZT410_08Word01",
          { { 176, 158 }, { 176, 212 }, { 176, 266 }, { 429, 158 }, { 429, 212 }, { 429, 266 } } },
        { &Tutorialhelper::getFilterData, 2, { { "CFXParameterCH1", 0 }, { "CFXParameterCH2", 0 } },
          { "NotificationCntlFilter_1", "NotificationCntlFilter_2" }, "img_tutorial_KZT410_cfx_both_cen", lower,
          "TutorialSetupKZT410_09Word01", { { 248, 250 }, { 357, 250 } } },
        { &Tutorialhelper::getTempoData, 2, { { "TempoSlider", 1 }, { "TempoSlider", 2 } },
          { "NotificationCntlTempo_1", "NotificationCntlTempo_2" }, "img_tutorial_KZT410_tslider_cen", full,
          "TutorialSetupKZT410_10Word01", { { 195, 160 }, { 585, 160 } } },
        { &Tutorialhelper::getCrossFaderData, 1, { { "CrossFader", 0 } }, { "NotificationCntlChF" },
          left ? "img_tutorial_KZT410_xfader_left" : "img_tutorial_KZT410_xfader_cen", full,
          left ? "TutorialHotcueKZT410_04Word01" : "TutorialSetupKZT410_11Word01", { { -1, 232 } } },
    };
    // A retry arms the channel faders only (see check_readyDump), so page 0 then goes back to the
    // lesson instead of on to the EQ page.
    const std::function<void()> next[] = {
        [this] { retry ? runLessonStep ("phraseSync_Ready") : check_EQ(); },
        [this] { check_Filter(); },
        [this] { check_Tempo(); },
        [this] { check_CrossFader(); },
        [this] { check_end(); },
    };
    const auto& page = pages[index];

    // Label pairs are reused from page to page. A handler left from the page before would write
    // its result into a pair that now stands for another control.
    for (const auto* name : everyCheckNotification())
        stopObserving (name);
    // A control is withdrawn from the allow-list once its page is done: page 1 removes both
    // channel faders, page 2 the six EQ knobs. The last page's cross fader is left to check_end.
    if (index > 0 && entryControllerConnected())
    {
        for (const auto& [name, deckNumber] : pages[index - 1].controls)
            filter().removeFilter (name, deckNumber);
        filter().refresh (kEntryController);
    }
    scrClear();
    // In lesson 2 the cross fader page is a numbered step. It is counted before the skip test
    // below, so the number moves on even when the page is passed over.
    if (index == 4 && selectMenuNum == 2)
    {
        chgProgressChiAdd();
        progressLabel->setHidden (false);
    }
    else
        progressLabel->setHidden (true);

    auto states = tutorialHelper != nullptr ? ((*tutorialHelper).*page.states)() : std::vector<bool>();
    // Without a helper the list is empty, and all_of is true for an empty list, which would skip
    // the page. Filling it with false shows the page with every pair at NG instead.
    if (states.size() != page.count)
        states.assign (page.count, false);
    if (std::all_of (states.begin(), states.end(), [] (bool b) { return b; }))
    {
        // The following page is drawn inside this call, so the return is needed; going on would
        // put this page's views on top of it.
        next[index]();
        return;
    }

    auto image = std::make_shared<ui::ImageView> (SC::Rect_baseEqual (page.imageFrame));
    image->mode = ui::ImageView::Mode::aspectFit;
    image->image = ui::Image::named (page.image);
    image->tag = 1;
    addSubview (image);
    auto box = makeBox (page.textKey, 53, 1);
    for (size_t n = 0; n < page.count; ++n)
    {
        const auto at = page.pairs[n];
        // The pair at x -1 is first placed at 0 and then centred. At a factor of 1 the image spans
        // 15 to 652 with its centre at 333.5, so a label 62 wide starts at 333.5 - 31 = 302.5.
        auto origin = SC::RectMake_baseEqual (std::max (0.0, at.x), at.y, 0, 0).getPosition();
        if (at.x < 0) // centred on the illustration
            origin.x = image->getCenter().x - okLabels[n]->width() / 2.0;
        okLabels[n]->setOrigin (origin);
        ngLabels[n]->setOrigin (origin);
        // The labels were added in the constructor and the picture and the box only now, so the
        // labels would lie beneath them.
        bringSubviewToFront (okLabels[n].get());
        bringSubviewToFront (ngLabels[n].get());
        checkRsltDisp (states[n], *okLabels[n], *ngLabels[n], false);
    }
    bringSubviewToFront (endBtn.get());
    bringSubviewToFront (progressLabel.get());
    nextBtn = makeNextBtn ({ 552, 286, 100, 32 }, "Tutorial_NextButton01", next[index]);
    // At least one state is false here, so an NG label is showing. ctrlNextCheck reveals the
    // button once none is left.
    nextBtn->setHidden (true);
    for (size_t n = 0; n < page.count; ++n)
    {
        // Pairs count from 1 in updCntlData, and the handler keeps its own copy of the number.
        const int pair = (int) n + 1;
        observe (page.notifications[n], [this, pair] (const platform::Notification& note) { updCntlData (pair, note); });
    }
}

// Runs when the controller's dump is reported complete. Timer, dump check and observer are all
// ended first, so neither a late timeout nor a second report can interrupt the pages that follow.
void TutorialView::check_chFader()
{
    if (dumpTimer != nullptr)
        dumpTimer->invalidate();
    dumpTimer.reset();
    if (tutorialHelper != nullptr)
        tutorialHelper->dumpCheck_End();
    stopObserving ("NotificationCntlCompDump");
    runCheck (0);
}

void TutorialView::check_EQ() { runCheck (1); }
void TutorialView::check_Filter() { runCheck (2); }
void TutorialView::check_Tempo() { runCheck (3); }
void TutorialView::check_CrossFader() { runCheck (4); }

// Prepares the allow-list and the helper's check flags, then asks the controller for the position
// of its controls. The observer is registered and the flags are set before the request, so an
// answer that comes at once finds both ready.
void TutorialView::check_readyDump()
{
    stopObserving ("NotificationStartCheck");
    scrClear();
    auto& list = filter();
    list.clearFilters();
    list.addFilter ("ChannelFader", 1);
    list.addFilter ("ChannelFader", 2);
    // A retry looks at the channel faders again and nothing else; the same condition sets the
    // helper's flags below.
    if (! retry)
        for (const auto& [name, deckNumber] : std::initializer_list<std::pair<const char*, int>> {
                 { "TempoSlider", 1 }, { "TempoSlider", 2 }, { "EQHigh", 1 }, { "EQMid", 1 }, { "EQLow", 1 }, { "EQHigh", 2 },
                 { "EQMid", 2 }, { "EQLow", 2 }, { "CrossFader", 0 }, { "CFXParameterCH1", 0 }, { "CFXParameterCH2", 0 } })
            list.addFilter (name, deckNumber);
    list.refresh (kEntryController);
    observe ("NotificationCntlCompDump", [this] (const platform::Notification&) { check_chFader(); });
    auto& driver = *tutorialHelper;
    driver.dumpCheck_Start();
    driver.chk_ChFader = true;
    driver.chk_EQ = driver.chk_Filter = driver.chk_Tempo = driver.chk_CrossFader = ! retry;
    // Only ever set here, and cleared by dispTutorialMenu, unlike the left flag below, which is
    // assigned both ways on each call.
    if (selectMenuNum == 7)
        driver.chk_chFader2_up = true;
    driver.chk_CrossFader_left = crossFaderLeftLesson (selectMenuNum);
    list.requestControlDump();
    // The way on when no dump report arrives within kDumpWaitSeconds; check_chFader cancels it.
    dumpTimer = ui::Timer::scheduled (kDumpWaitSeconds, false, [this] (ui::Timer&) { dump_timeout(); });
}

// Closes the check and returns to whoever asked for it, told apart by selectMenuNum: 0 is the
// check outside a lesson, 1 to 8 go on with that lesson. The cross fader is withdrawn here because
// runCheck only withdraws the controls of the page before the current one.
void TutorialView::check_end()
{
    stopObserving ("NotificationCntlChF");
    filter().removeFilter ("CrossFader", 0);
    filter().refresh (kEntryController);
    if (selectMenuNum == 0)
    {
        // Set when the user came through the connection pages; that path ends with a closing page
        // before the menu.
        if (shared().readyConnectMode)
            ready_check_end();
        else
            dispTutorialMenu();
    }
    else if (selectMenuNum == 1)
        runLessonStep ("selectMusic_1");
    else if (selectMenuNum >= 2 && selectMenuNum <= 7)
        runLessonStep ("auto_load");
    else if (selectMenuNum == 8)
        runLessonStep ("phraseSync_moviePlay");
}

void TutorialView::ready_check_end()
{
    scrClear();
    auto box = makeBox ("TutorialSetupKZT410_12Word01", 53, 1);
    box->setCenter (getBounds().getCentre());
    filter().enable (kEntryController, false);
    nextBtn = makeNextBtn ({ 552, 286, 100, 32 }, "Tutorial_NextButton01", [this] { dispTutorialMenu(); });
}

// ---- creation -----------------------------------------------------------------

TutorialView::Shared& TutorialView::shared()
{
    // One set for the process, which outlives any single view. TutorialEnd therefore clears
    // readyConnectMode, or the next run would still take the connection path in check_end.
    static Shared values;
    return values;
}

std::function<void (TutorialView&, const juce::String&)>& TutorialView::lessonSteps()
{
    static std::function<void (TutorialView&, const juce::String&)> steps;
    return steps;
}

// An installed handler takes over every step, and the built-in steps run only while none is set.
// The check pages and the menu enter lessons through here, so both kinds of handler see the same
// step names.
void TutorialView::runLessonStep (const juce::String& step)
{
    if (auto& steps = lessonSteps())
        steps (*this, step);
    else
        runBuiltInStep (step);
}

// One view per deck screen: a second call returns the running tutorial without restarting it. The
// start is not part of the constructor because the view must already be held by a shared pointer
// and attached; TutorialEnd relies on shared_from_this.
std::shared_ptr<TutorialView> TutorialView::open (deck::JogMainViewController& screen)
{
    if (auto existing = std::dynamic_pointer_cast<TutorialView> (screen.tutorialView_))
        return existing;
    auto view = std::make_shared<TutorialView> (screen);
    screen.tutorialView_ = view;
    if (auto* root = screen.getView())
        root->addSubview (view);
    view->startTutorial();
    return view;
}

TutorialView::TutorialView (deck::JogMainViewController& screenIn)
    : ui::View (ui::Screen::mainScreenBounds()), screen (screenIn), tutorialHelper (Tutorialhelper::of (screenIn)),
      layoutAtStart ((int) screenIn.DisplayMode_)
{
    setBackgroundColour (juce::Colours::black.withAlpha (0.8f));
    // The filter's dump request re-arms the decks' tempo pick-up while the
    // view is open.
    filter().setTempoPickupRearm ([this] { Tutorialhelper::rearmTempoPickup (screen); });
    titleLabel = baseLabel (18);
    // Tag 0 keeps the label through scrClear, which hides it and leaves it attached so that later
    // pages can use it again. The same goes for infoLabel.
    titleLabel->tag = 0;
    titleLabel->setHidden (true);
    addSubview (titleLabel);
    infoLabel = baseLabel (18);
    infoLabel->setY (SC::RectMake_baseEqual (0, 120, 0, 0).getY());
    infoLabel->tag = 0;
    infoLabel->setHidden (true);
    addSubview (infoLabel);
    progressLabel = std::make_shared<ui::Label> (SC::RectMake_baseEqual (596, 328, 56, 32));
    progressLabel->setBackgroundColour (kButtonBack);
    progressLabel->setFont (ui::Font::system (d (12)));
    progressLabel->setTextColour (kText);
    progressLabel->setText ("/");
    progressLabel->setJustification (juce::Justification::centred);
    progressLabel->cornerRadius = 1.0;
    progressLabel->setHidden (true);
    addSubview (progressLabel);
    createRetryBtn();
    endBtn = makeNextBtn ({ 503, 3, 161, 32 }, "Tutorial_EndButton01", [this] { pushEndTutorial(); });
    // makeNextBtn gives its buttons tag 2, with which the first scrClear would remove this one;
    // the End button has to stay through all pages.
    endBtn->tag = 0;
    for (int n = 0; n < kPairs; ++n)
    {
        okLabels[(size_t) n] = resultLabel (true);
        addSubview (okLabels[(size_t) n]);
    }
    for (int n = 0; n < kPairs; ++n)
    {
        ngLabels[(size_t) n] = resultLabel (false);
        addSubview (ngLabels[(size_t) n]);
    }
    // The browser's step points at the demo track with this view's balloon.
    browser::BrowseRootViewController::tutorialBalloon() = [this] (ui::View& overlay, ui::Rect target, const juce::String& text) {
        createFukiLabel ({ 320, 40 }, target, text, 1, false, overlay);
    };
    // Notes that the browser's hook is this view's to clear. teardown can run twice, from
    // TutorialEnd and from the destructor, and the second run must not remove a hook that a newer
    // view has installed.
    balloonInstalled = true;
}

TutorialView::~TutorialView()
{
    teardown();
}

// Drops the callbacks that hold a plain pointer to this view: the balloon hook, the notification
// handlers, the tempo pick-up hook and the dump timer. It has to happen before the view is gone.
void TutorialView::teardown()
{
    if (balloonInstalled)
        browser::BrowseRootViewController::tutorialBalloon() = nullptr;
    balloonInstalled = false;
    platform::NotificationCenter::defaultCenter().removeObserver (this);
    filter().setTempoPickupRearm ({});
    if (dumpTimer != nullptr)
        dumpTimer->invalidate();
    dumpTimer.reset();
}

// Replaces an earlier registration for the same name, so a page shown twice still gets one call
// per notification.
void TutorialView::observe (const juce::String& name, std::function<void (const platform::Notification&)> handler)
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.removeObserver (this, name);
    centre.addObserver (this, name, nullptr, std::move (handler));
}

void TutorialView::stopObserving (const juce::String& name)
{
    platform::NotificationCenter::defaultCenter().removeObserver (this, name);
}

bool TutorialView::entryControllerConnected() const
{
    return screen.ConnectDeviceType_ == 3;
}

// Takes design coordinates and adds the button at once. The tag of 2 makes it page content, so it
// disappears with the next scrClear unless the caller changes the tag.
std::shared_ptr<ui::Button> TutorialView::makeNextBtn (ui::Rect designFrame, const juce::String& titleKey, std::function<void()> action)
{
    auto button = std::make_shared<ui::Button> (SC::Rect_baseEqual (designFrame));
    button->setBackgroundColour (kButtonBack);
    button->borderColour = kButtonBorder;
    button->borderWidth = 2.0;
    button->cornerRadius = 1.0;
    button->setTitle (style::localized (titleKey));
    button->setTitleColour (kText);
    button->tag = 2;
    button->addTarget (ui::Control::touchUpInside, [action = std::move (action)] (ui::Control&, ui::Control::Event) { action(); });
    addSubview (button);
    return button;
}

// Keeps the x and width of baseLabel and takes only the top from the caller; the height follows
// from the localised text, so a box may be taller in one language than in another.
std::shared_ptr<ui::Label> TutorialView::makeBox (const juce::String& key, double designY, int tag)
{
    auto box = baseLabel (18);
    box->setY (SC::RectMake_baseEqual (0, designY, 0, 0).getY());
    box->tag = tag;
    adjustHeight (*box, style::localized (key));
    addSubview (box);
    return box;
}

// ---- page mechanics -----------------------------------------------------------

void TutorialView::scrClear()
{
    // Tags decide what a page leaves behind: direct children with a tag above 0 are removed, while
    // the lasting labels are only hidden. A view added by a page without such a tag would stay on
    // the following pages.
    removeLayer();
    titleLabel->setHidden (true);
    infoLabel->setHidden (true);
    for (int n = 0; n < kPairs; ++n)
    {
        okLabels[(size_t) n]->setHidden (true);
        ngLabels[(size_t) n]->setHidden (true);
    }
    shared().passThroughActive = false;
    // Removing a child changes the view's own list, so the loop walks a copy.
    const auto children = subviews();
    for (const auto& child : children)
        if (child->tag > 0)
            child->removeFromSuperview();
}

void TutorialView::chgProgressPar (int n)
{
    progressAllCnt = n;
    updProgress();
}

void TutorialView::chgProgressChi (int n)
{
    progressNowCnt = n;
    updProgress();
}

void TutorialView::chgProgressChiAdd()
{
    // Counts from 0 when no step has been set yet, so the first call shows 1.
    progressNowCnt = progressNowCnt.value_or (0) + 1;
    updProgress();
}

void TutorialView::updProgress()
{
    // A number that is not set is left blank: step 3 without a total reads "3/", with a total of 8
    // "3/8".
    const auto count = [] (const std::optional<int>& n) { return n.has_value() ? juce::String (*n) : juce::String(); };
    progressLabel->setText (count (progressNowCnt) + "/" + count (progressAllCnt));
}

// With onlyYes a false result leaves both labels as they are, so an OK once reached does not fall
// back to NG when the control moves away.
void TutorialView::checkRsltDisp (bool result, ui::View& ok, ui::View& ng, bool onlyYes)
{
    if (result)
    {
        ng.setHidden (true);
        ok.setHidden (false);
    }
    else if (! onlyYes)
    {
        ng.setHidden (false);
        ok.setHidden (true);
    }
}

void TutorialView::updCntlData (int pair, const platform::Notification& notification)
{
    // A notification without the value counts as out of range.
    const auto* value = notification.userInfo.getVarPointer (Tutorialhelper::kValueKey);
    const bool inRange = value != nullptr && (bool) *value;
    // Pair 1 uses index 0. The OK that stays applies to the first pair alone, and only while
    // firstPairOnlyYes is set.
    const auto n = (size_t) (pair - 1);
    checkRsltDisp (inRange, *okLabels[n], *ngLabels[n], pair == 1 && shared().firstPairOnlyYes);
    ctrlNextCheck();
}

void TutorialView::ctrlNextCheck()
{
    // All NG labels are looked at, not just those of the current page. This works because scrClear
    // hides every pair, so pairs a page does not use count as passed.
    const bool anyNg = std::any_of (ngLabels.begin(), ngLabels.end(), [] (const auto& label) { return ! label->isHidden(); });
    if (nextBtn == nullptr)
        return;
    if (anyNg)
    {
        nextBtn->setHidden (true);
        return;
    }
    // Only the change from hidden to shown starts the animation; further control messages while
    // all is right do not start it again.
    if (nextBtn->isHidden())
        guideAnimation (*nextBtn);
    nextBtn->setHidden (false);
    // At step 8 of lesson 8 the retry controls appear together with Next. They are raised first
    // because the page's own views were added after them.
    if (selectMenuNum == 8 && progressNowCnt == 8)
    {
        bringSubviewToFront (retryBase.get());
        retryBase->setHidden (false);
    }
}

// Dims the view except for the hole and remembers the hole for hitTest. With passThrough false the
// spot is only highlighted and touches on it stay with the tutorial.
void TutorialView::singleCutView (ui::Rect hole, bool passThrough)
{
    shared().passThroughActive = passThrough;
    shared().passThroughPath = hole;
    dimHelper.dimViewWithPosition ({ shell::CommonDefinition::stringFromRect (hole) }, *this);
}

void TutorialView::removeLayer()
{
    // Cleared together with the dimming, so touches do not keep falling through a hole that is no
    // longer visible.
    shared().passThroughActive = false;
    dimHelper.removeLayer (*this);
}

ui::View* TutorialView::hitTest (ui::Point p)
{
    auto* hit = ui::View::hitTest (p);
    const auto& state = shared();
    // An empty hole is left out because its width and height are divisors below.
    if (state.passThroughActive && ! state.passThroughPath.isEmpty())
    {
        const auto oval = state.passThroughPath;
        // Tests against the ellipse inscribed in the hole. For a hole at (100, 50) sized 80 by 40
        // the centre is (140, 70): the point (160, 80) gives 0.25 + 0.25 = 0.5 and passes through,
        // while the corner (100, 50) gives 1 + 1 = 2 and stays here. Inside the ellipse even this
        // view's own children get no touch.
        const double dx = (p.x - oval.getCentreX()) / (oval.getWidth() / 2.0);
        const double dy = (p.y - oval.getCentreY()) / (oval.getHeight() / 2.0);
        if (dx * dx + dy * dy <= 1.0)
            return nullptr;
    }
    return hit;
}

// ---- stored progress ----------------------------------------------------------

bool TutorialView::firstStart()
{
    // The key is written by TutorialEnd unless it is told to skip the record, so a run cut short
    // by a controller change still leaves the next one a first run.
    return platform::UserDefaults::standard().stringForKey ("TUTORIAL_END_VER").isEmpty();
}

int TutorialView::readUnLockNo()
{
    return (int) platform::UserDefaults::standard().integerForKey ("TUTORIAL_UNLOCK_NO");
}

void TutorialView::updUnLockNo (int number)
{
    platform::UserDefaults::standard().setInteger (number, "TUTORIAL_UNLOCK_NO");
}

bool TutorialView::menuButtonCovered (int i, bool firstRun, int unlockNo, bool entryControllerConnectedNow)
{
    // After a completed tutorial every lesson is open, except that button 2 needs the entry
    // controller.
    if (! firstRun)
        return i == 2 && ! entryControllerConnectedNow;
    // In a first run the unlock number opens one of the first three buttons at a time: 0 or 1
    // opens button 0, 2 opens button 1, 3 opens button 2. From 4 on all three are open, and
    // buttons 3 to 7 stay covered throughout.
    const int u = unlockNo < 2 ? 1 : unlockNo;
    if (i >= 3)
        return true;
    return u <= 3 && u != i + 1;
}

// ---- outer pages --------------------------------------------------------------

void TutorialView::startTutorial()
{
    // Marks the choice page, on which holdConnectionChange lets a controller change through
    // without asking.
    selectMenuNum = -3;
    // The settings this run may change are saved once; a run that did not
    // end gets its settings back first.
    TutorialSettingsSnapshot::take();
    Tutorialhelper::syncOff (screen, 1);
    Tutorialhelper::resetHPCue (screen, 1);
    Tutorialhelper::autoMixOFF (screen);
    // Read after take, which first restores what an interrupted run left behind; before it, this
    // could be a lesson's value instead of the user's.
    userSettingFxPadDict = platform::UserDefaults::standard().objectForKey ("DECK1_FX_PAD");

    // With the controller already connected the choice page is skipped. Number 0 makes check_end
    // go on to the menu.
    if (screen.TikoConnect_ && entryControllerConnected())
    {
        selectMenuNum = 0;
        filter().enable (kEntryController, false);
        check_readyDump();
        return;
    }
    scrClear();
    adjustHeight (*titleLabel, style::localized ("TutorialSetup_01Word01"));
    titleLabel->setHidden (false);
    chgProgressChiAdd();
    struct Choice
    {
        const char* image;
        ui::Rect imageFrame;
        const char* caption;
        std::function<void()> action;
    };
    const Choice choices[] = {
        { "img_tutorial_standalone", { 0, 69, 113, 55 }, "TutorialSetup_01Button01", [this] { dispTutorialMenu(); } },
        { "img_tutorial_KZT410", { 0, 61, 142, 78 }, "TutorialSetup_01Button02", [this] { ready_connect(); } },
        { "img_tutorial_Tiko", { 0, 61, 145, 92 }, "TutorialSetup_01Button03", [this] { pushTikoMovieBtn(); } },
    };
    for (int n = 0; n < 3; ++n)
    {
        const auto& choice = choices[n];
        // Three panels 190 design points apart, at x 59, 249 and 439.
        auto panel = std::make_shared<ui::View> (SC::RectMake_baseEqual (59 + n * 190.0, 166, 170, 170));
        panel->setBackgroundColour (juce::Colours::black);
        panel->borderColour = kButtonBorder;
        panel->borderWidth = 2.0;
        panel->tag = 1;
        // Centres the picture in the panel: one 113 wide starts at (170 - 113) / 2 = 28.5.
        auto picture = std::make_shared<ui::ImageView> (SC::RectMake_baseEqual ((170 - choice.imageFrame.getWidth()) / 2.0,
                                                                                  choice.imageFrame.getY(), choice.imageFrame.getWidth(),
                                                                                  choice.imageFrame.getHeight()));
        picture->mode = ui::ImageView::Mode::aspectFit;
        picture->image = ui::Image::named (choice.image);
        panel->addSubview (picture);
        auto caption = std::make_shared<ui::Label> (SC::RectMake_baseEqual (0, 6, 170, 54));
        caption->setFont (ui::Font::system (d (21)));
        caption->setTextColour (kText);
        caption->setJustification (juce::Justification::centred);
        caption->setNumberOfLines (n == 2 ? 0 : 1);
        caption->setText (style::localized (choice.caption));
        panel->addSubview (caption);
        // Fills the panel and is added after the picture and caption, so a tap anywhere on the
        // panel reaches it.
        auto button = std::make_shared<ui::Button> (ui::Rect (0, 0, panel->width(), panel->height()));
        button->addTarget (ui::Control::touchUpInside, [action = choice.action] (ui::Control&, ui::Control::Event) { action(); });
        panel->addSubview (button);
        // Added last, the cover lies over the button; the third choice is never covered.
        if (n < 2 && screen.TikoConnect_)
            panel->addSubview (cover (button->getFrame()));
        addSubview (panel);
    }
}

void TutorialView::ready_connect()
{
    scrClear();
    selectMenuNum = -2;
    progressLabel->setHidden (true);
    // Remembered until TutorialEnd, so that check_end shows the closing page of this path.
    shared().readyConnectMode = true;
    makeBox ("TutorialSetupKZT410_02Word01", 53, 1);
    auto picture = std::make_shared<ui::ImageView> (SC::RectMake_baseEqual (140, 155, 394, 139));
    picture->mode = ui::ImageView::Mode::aspectFit;
    picture->image = ui::Image::named ("img_tutorial_ill_5");
    picture->tag = 1;
    addSubview (picture);
    nextBtn = makeNextBtn ({ 552, 286, 100, 32 }, "Tutorial_NextButton01", [this] { setting_ready(); });
}

std::shared_ptr<ui::Label> TutorialView::makeBaseLabel (double fontSize)
{
    return baseLabel (fontSize);
}

// The user taps the deck screen's own button through the hole, so this page has no Next; it goes
// on when "NotificationStartCheck" arrives.
void TutorialView::setting_ready()
{
    scrClear();
    progressLabel->setHidden (true);
    const auto hole = shell::CommonDefinition::getRectTargetSearch ("Setting");
    singleCutView (hole, true);
    // The button belongs to the deck screen, so a temporary view with its frame tells the
    // animation where to play.
    guideAnimation (ui::View (hole));
    createFukiLabel ({ 220, 100 }, hole, style::localized ("TutorialSetupKZT410_03Word01"), 1, false, *this);
    observe ("NotificationStartCheck", [this] (const platform::Notification&) { check_readyDump(); });
}

// Goes straight to the check when the controller turns up by itself. The observer is removed so
// that the check is not started a second time, and a screen lying over the deck is closed because
// the check pages are drawn beneath it.
void TutorialView::skipDeviceConnectSequence()
{
    vqxfrm::LogSink::write ("tutorial: the entry controller is connected: the controller check follows");
    selectMenuNum = 0;
    stopObserving ("NotificationStartCheck");
    if (screen.presentedViewController() != nullptr)
        screen.dismiss (false);
    check_readyDump();
}

// Returns false when the change may go ahead at once. True means that an alert now holds it, and
// chgDeviceTutorial carries it out once the user has answered.
bool TutorialView::holdConnectionChange (const juce::String& name, bool connect)
{
    const bool entry = name == kEntryController;
    if (selectMenuNum == -3 || (entry && selectMenuNum == -1))
    {
        // A controller that goes away here has nothing to skip.
        if (entry && connect)
            skipDeviceConnectSequence();
        return false;
    }
    // A connection made while the entry controller is not the current device is a question with
    // Yes and No, and No drops the change. Every other change is only announced: its single OK
    // button carries the answer, so the change follows.
    const bool newController = connect && screen.ConnectDeviceType_ != 3;
    const auto message = style::localized (newController ? "Tutorial_05Alert01" : "Tutorial_04Alert01")
                             .replace ("%@", newController ? deck::DeckDJSystemNotifyChangeConnectedDevice::getCautionDeviceName (name) : name);
    auto alert = ui::AlertController::alert ({}, message);
    // The answer keeps the deck screen and not this view, because the tutorial may have ended by
    // the time the user taps.
    auto* deckScreen = &screen;
    const auto answer = [deckScreen, name, connect] { chgDeviceTutorial (*deckScreen, name, connect); };
    if (newController)
    {
        alert->addAction ({ style::localized ("CommonButtunYes"), ui::AlertController::ActionStyle::normal, answer });
        alert->addAction ({ style::localized ("CommonButtunNo"), ui::AlertController::ActionStyle::cancel, {} });
    }
    else
        alert->addAction ({ style::localized ("CommonButtunOK"), ui::AlertController::ActionStyle::cancel, answer });
    ui::showAlertController (alert);
    vqxfrm::LogSink::write ("tutorial: a controller change waits for the user's answer");
    return true;
}

void TutorialView::chgDeviceTutorial (deck::JogMainViewController& screen, const juce::String& name, bool connect)
{
    // Finds the topmost presented screen; it is closed only if it is a navigation or browser
    // screen, and any other stays.
    ui::ViewController* top = &screen;
    while (top->presentedViewController() != nullptr)
        top = top->presentedViewController();
    if (top != &screen && (dynamic_cast<ui::NavigationController*> (top) != nullptr || dynamic_cast<browser::BrowseRootViewController*> (top) != nullptr))
        top->dismiss (false);
    // Looked up again at this point, since the tutorial may already be gone. It is ended before
    // the device changes, so its settings and allow-list are put back first, and without a record
    // of completion.
    if (auto open = std::dynamic_pointer_cast<TutorialView> (screen.tutorialView_))
    {
        open->TutorialEnd (true);
        vqxfrm::LogSink::write ("tutorial: ended for a controller change");
    }
    deck::DeckDJSystemNotifyChangeConnectedDevice::changeConnectedDevice2 (screen, name, connect);
}

// Runs at each return to the menu as well as at the end, so changes made by one lesson do not
// carry over into the next. The snapshot itself is kept until TutorialEnd.
void TutorialView::restoreUserSettings()
{
    setUserSettingpadFXView();
    resetQuantizeValue();
    if (shared().transitionChanged)
    {
        // The user's stored transition (or the default one) selected again,
        // the store left as it is.
        shared().transitionChanged = false;
        using Chooser = deck::TransitionFxViewController;
        const int index = Chooser::indexOf (platform::UserDefaults::standard().stringForKey (Chooser::kSavedEffectKey));
        Chooser::chgEffect (screen, index >= 0 ? index : Chooser::kDefaultIndex);
    }
}

// Brings the deck back to a neutral state before drawing the menu: panels closed, both decks
// paused, observers, check flags and allowed controls dropped, the user's settings restored. It is
// reached from the choice page, from the check and from its closing page, so it relies on nothing
// they leave behind.
void TutorialView::dispTutorialMenu()
{
    scrClear();
    selectMenuNum = 0;
    progressLabel->setHidden (true);
    settingNextStep = false;
    retry = false;
    Tutorialhelper::closePerformance (screen);
    screen.closeVariousPanel();
    Tutorialhelper::pauseTrack (screen, 0);
    Tutorialhelper::pauseTrack (screen, 1);
    // No lesson step waits any more, and none keeps a control allowed.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
    if (tutorialHelper != nullptr)
    {
        tutorialHelper->dumpCheck_End();
        tutorialHelper->chk_CrossFader_right = tutorialHelper->chk_CrossFader_left = tutorialHelper->chk_chFader1_down =
            tutorialHelper->chk_chFader2_up = false;
    }
    filter().clearFilters();
    if (entryControllerConnected())
        filter().refresh (kEntryController);
    restoreUserSettings();
    Tutorialhelper::syncOff (screen, 1);
    Tutorialhelper::resetHPCue (screen, 1);
    Tutorialhelper::resetAutoLoop (screen, 0);
    Tutorialhelper::autoMixOFF (screen);
    Tutorialhelper::transitionFX_OFF (screen);

    menu = std::make_shared<ui::View> (ui::Rect (0, endBtn->bottom(), width(), height() - endBtn->height()));
    menu->tag = 1;
    addSubview (menu);
    auto title = baseLabel (18);
    // Height 0 is a placeholder that adjustHeight replaces; the width has to be set first.
    title->setFrame ({ (width() - d (250)) / 2.0, 0, d (250), 0 });
    title->borderWidth = 0.0;
    adjustHeight (*title, style::localized ("Tutorial_Menu"));
    menu->addSubview (title);
    // The position picks the lesson, not the number in the key: entry 6,
    // "TutorialMenu_01Button08", starts "transitionFX_title". The order must match firstSteps in
    // pushMenuSelect.
    const char* titles[] = { "TutorialMenu_01Button01", "TutorialMenu_01Button02", "TutorialMenu_01Button03",
                             "TutorialMenu_01Button04", "TutorialMenu_01Button05", "TutorialMenu_01Button06",
                             "TutorialMenu_01Button08", "TutorialMenu_01Button07" };
    const bool firstRun = firstStart();
    const int unlockNo = readUnLockNo();
    for (int i = 0; i < 8; ++i)
    {
        // Two columns of four, filled downwards. Button 5 is in column 1, row 1: x = 156 + 186 + 2
        // = 344, y = 41 + 65 + 2 = 108.
        auto button = std::make_shared<ui::Button> (SC::RectMake_baseEqual (156 + 186.0 * (i / 4) + 2, 41 + 65.0 * (i % 4) + 2, 172, 50));
        button->setBackgroundColour (juce::Colour (15, 15, 15));
        button->setTitle (style::localized (titles[i]));
        button->setTitleColour (juce::Colours::white);
        button->borderColour = kButtonBorder;
        button->borderWidth = 2.0;
        // Inside the menu these tags do not matter to scrClear, which looks only at direct
        // children of this view.
        button->tag = i;
        button->addTarget (ui::Control::touchUpInside, [this, i] (ui::Control&, ui::Control::Event) { pushMenuSelect (i); });
        menu->addSubview (button);
        if (menuButtonCovered (i, firstRun, unlockNo, entryControllerConnected()))
            menu->addSubview (cover (button->getFrame()));
    }
}

void TutorialView::pushMenuSelect (int tag)
{
    if (tag < 0 || tag > 7)
        return;
    scrClear();
    // The lessons work on the deck itself, so the dark background gives way to a clear one.
    setBackgroundColour (juce::Colours::transparentBlack);
    // Lessons count from 1 and buttons from 0: tag 6 becomes lesson 7, the number the check pages
    // and check_end compare with.
    selectMenuNum = tag + 1;
    Tutorialhelper::changeMainViewController (screen, 1);
    const char* firstSteps[] = { "mix_title", "viewing_title", "filter_title", "hotCue_title",
                                 "loop_title", "effect_title", "transitionFX_title", "phraseSync_title" };
    runLessonStep (firstSteps[tag]);
}

void TutorialView::pushEndTutorial()
{
    auto backdrop = std::make_shared<ui::View> (getBounds());
    backdrop->setBackgroundColour (juce::Colours::black.withAlpha (0.8f));
    backdrop->identifier = "TutorialEndView";
    backdrop->tag = 1;
    // An open hole would let taps fall through the dialog to the deck. The state is saved so that
    // pushEndTutorialNO can give the page its hole back.
    shared().savedPassThroughActive = shared().passThroughActive;
    shared().passThroughActive = false;
    endDialogOpen = true;
    auto panel = baseLabel (18);
    panel->setText ({});
    const auto words = style::localized ("Tutorial_EndWord01");
    auto message = baseLabel (18);
    message->borderWidth = 0.0;
    message->setBackgroundColour (juce::Colours::transparentBlack);
    message->setY (d (20));
    message->setX (0);
    adjustHeight (*message, words);
    panel->addSubview (message);
    auto yes = std::make_shared<ui::Button> (ui::Rect (d (140), message->bottom() + d (24),
                                                       d (100), d (32)));
    auto no = std::make_shared<ui::Button> (yes->getFrame().translated (d (177), 0));
    for (auto& [button, key] : { std::pair { yes, "CommonButtunYes" }, std::pair { no, "CommonButtunNo" } })
    {
        button->setBackgroundColour (kButtonBack);
        button->borderColour = kButtonBorder;
        button->borderWidth = 2.0;
        button->setTitle (style::localized (key));
        button->setTitleColour (kText);
        panel->addSubview (button);
    }
    yes->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { pushEndTutorialYES(); });
    no->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { pushEndTutorialNO(); });
    // The message sets its own height and the buttons follow below it, so the panel can be sized
    // and centred only now.
    panel->setHeight (yes->bottom() + d (20));
    panel->setCenter (backdrop->getBounds().getCentre());
    backdrop->addSubview (panel);
    addSubview (backdrop);
}

void TutorialView::pushEndTutorialNO()
{
    // Loops until no dialog is found, so none stays behind even if several were added.
    while (auto* dialog = viewWithIdentifier ("TutorialEndView"))
        dialog->removeFromSuperview();
    endDialogOpen = false;
    shared().passThroughActive = shared().savedPassThroughActive;
}

// A first run gets a closing page before it ends; later runs end at once.
void TutorialView::pushEndTutorialYES()
{
    if (firstStart())
        dispEndInfo();
    else
        TutorialEnd();
}

void TutorialView::dispEndInfo()
{
    scrClear();
    endBtn->setHidden (true);
    progressLabel->setHidden (true);
    // The spot is highlighted but not open to touch: the page only shows where the button is.
    singleCutView (shell::CommonDefinition::getRectTargetSearch ("Setting"), false);
    auto box = makeBox ("Tutorial_EndWord03", 53, 1);
    box->setCenter (getBounds().getCentre());
    nextBtn = makeNextBtn ({ 283, 230, 100, 32 }, "Tutorial_AlertClose01", [this] { TutorialEnd(); });
}

void TutorialView::TutorialEnd (bool skipRecord)
{
    // Removing the view from its parent and from the screen can release the last other references,
    // so this one keeps it alive until the method returns.
    auto keep = shared_from_this();
    // Goes first because the restore below posts notifications for changed settings, which must
    // not reach a lesson's handlers any more.
    teardown();
    removeFromSuperview();
    shared().readyConnectMode = false;
    if (! skipRecord)
        platform::UserDefaults::standard().setObject (juce::String (DJ_BUNDLE_VERSION), "TUTORIAL_END_VER");
    restoreUserSettings();
    // Switched only when the layout differs from the one the constructor noted.
    if (screen.DeckBtnDisplayMode != nullptr && (int) screen.DisplayMode_ != layoutAtStart)
        screen.DeckBtnDisplayMode->switchTo (layoutAtStart);
    // Follows the steps above, so anything they stored gives way to the saved values. It comes
    // before the colour effect is read below, which would otherwise still be the lesson's.
    TutorialSettingsSnapshot::restore();
    if (entryControllerConnected())
        Tutorialhelper::chgCFX (screen, (int) platform::UserDefaults::standard().integerForKey ("DECK1_XY_CFX"), 1);
    if (auto* browser = dynamic_cast<browser::BrowseRootViewController*> (screen.BrowseMain_.get()))
        browser->setTutorialMode (false);
    browser::BrowseParams::sharedInstance().isTutorialMode = false;
    // The list goes too, so that a later hint does not leave controls of the
    // last lesson acting.
    filter().clearFilters();
    filter().disable (kEntryController, true);
    // Compared first, so that a newer tutorial view held by the screen is not dropped.
    if (screen.tutorialView_.get() == this)
        screen.tutorialView_.reset();
}

} // namespace tutorial
