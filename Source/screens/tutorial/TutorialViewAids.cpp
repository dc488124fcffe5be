// The lesson aids of the tutorial view: balloons, the guide frame, the
// pad-effect slot and quantize swaps, the retry panel and the movie page.

#include "TutorialView.h"
#include "TutorialStyle.h"

#include "Source/Platform/App/UrlOpener.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/OperationQueue.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Font.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/screens/deck/PerformanceFxPadView.h"
#include "Source/screens/shell/SizeCompatibility.h"

#include <cmath>

namespace tutorial
{

namespace
{
using SC = shell::SizeCompatibility;
using style::d;
const auto& kGuide = style::guide;
// Side of the square pointer image, also added to the balloon's height to make room for it.
constexpr double kPointer = 25.0;

// Function-local static, so the string exists from the first call on. While it is empty, playMovie
// uses the localized address header instead.
juce::String& movieAddressBase()
{
    static juce::String base;
    return base;
}

// The movie checks run here, one at a time, outliving any view.
platform::OperationQueue& movieChecks()
{
    static platform::OperationQueue queue ("TutorialMovieCheck");
    return queue;
}
} // namespace

// Builds a text balloon next to r, in targetView's coordinates, and adds it there before returning
// it. A textLocation of -1 puts it above r and 1 below it; other values start it level with r's
// top edge.
std::shared_ptr<ui::View> TutorialView::createFukiLabel (ui::Size designSize, ui::Rect r, const juce::String& words,
                                                         int textLocation, bool pointerRight, ui::View& targetView)
{
    auto label = std::make_shared<ui::Label>();
    label->setFont (ui::Font::system (d (17)));
    label->setTextColour (style::text);
    label->setBackgroundColour (juce::Colours::black);
    label->setJustification (juce::Justification::centred);
    label->setNumberOfLines (0);
    label->borderColour = style::boxBorder;
    label->borderWidth = 1.0;
    label->cornerRadius = 2.0;
    label->setText (words);
    juce::AttributedString attributed (words);
    attributed.setFont (label->getFont());
    attributed.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    // A zero width measures the text on one line.
    layout.createLayout (attributed, designSize.width > 0.0 ? (float) d (designSize.width) : 100000.0f);
    // The text size is rounded up and padded by 8 design units on every side, so the centred text
    // keeps clear of the border.
    const double W = std::ceil (layout.getWidth()) + 2 * d (8), H = std::ceil (layout.getHeight()) + 2 * d (8);

    // The anchor is the y the pointer's tip touches, 10 design units away from r when the balloon
    // is above or below it.
    const double anchor = textLocation == -1 ? r.getY() - d (10) : textLocation == 1 ? r.getBottom() + d (10) : r.getY();
    const bool above = textLocation == -1;
    // The 35 is the 25 of the pointer plus a margin of 10: with W = 200 it spans x 165 to 190. The
    // y values make the pointer overlap the label by one unit, which covers the border where they
    // meet.
    auto pointer = std::make_shared<ui::ImageView> (ui::Rect (pointerRight ? W - 35.0 : 10.0, above ? H - 1.0 : 0.0, kPointer, kPointer));
    pointer->image = ui::Image::named (above ? "img_tutorial_triangle_D" : "img_tutorial_triangle_U");
    label->setFrame ({ 0.0, above ? 0.0 : 24.0, W, H });
    // Above r, the balloon is lifted so that the pointer ends exactly on the anchor: with anchor
    // 200 and H 40 it starts at 136, and the pointer runs from 175 to 200. With pointerRight the
    // balloon lines up with r's right edge, otherwise with its left.
    auto balloon = std::make_shared<ui::View> (ui::Rect (pointerRight ? r.getRight() - W : r.getX(), above ? anchor - H - 24.0 : anchor,
                                                         W, H + kPointer));
    balloon->addSubview (label);
    balloon->addSubview (pointer);
    // Tag 1 marks throwaway lesson views; deleteFukiLabel finds them by it.
    balloon->tag = 1;
    targetView.addSubview (balloon);
    return balloon;
}

// Removes the direct children tagged 1, which covers guide frames and the movie page as well as
// balloons. Give a view that must survive a page change another tag.
void TutorialView::deleteFukiLabel (ui::View& view)
{
    // The loop walks a list held here, because removing a child changes the view's own list.
    const auto children = view.subviews();
    for (const auto& child : children)
        if (child->tag == 1)
            child->removeFromSuperview();
}

// Flashes a frame that grows and fades over the given view, leaving the view itself untouched. The
// frame is added to this view but placed by view.getFrame(), so the view should be a direct child
// of this one.
void TutorialView::guideAnimation (const ui::View& view)
{
    auto frame = std::make_shared<ui::View> (view.getFrame());
    frame->borderColour = kGuide;
    frame->borderWidth = 2.0;
    frame->tag = 1;
    addSubview (frame);
    const auto centre = frame->getCenter();
    // The closures hold the frame, so it lives until the completion removes it.
    ui::View::animate (
        0.5, 0.0, ui::View::Curve::linear,
        [frame, centre] {
            frame->setTransform (juce::AffineTransform::scale (1.98f, 1.98f, (float) centre.x, (float) centre.y));
            frame->setAlpha (0.0);
        },
        [frame] (bool) { frame->removeFromSuperview(); });
}

// Animates the given view itself, not a copy laid over it, so the completion has to undo the
// changes. The view must be owned by a shared_ptr, or shared_from_this throws.
void TutorialView::hotCueAnimation (ui::View& view)
{
    view.borderColour = juce::Colours::yellow;
    view.borderWidth = 1.0;
    const auto centre = view.getCenter();
    auto* target = &view;
    std::weak_ptr<ui::View> alive = view.shared_from_this();
    ui::View::animate (
        0.5, 0.0, ui::View::Curve::linear,
        [target, centre] {
            target->setTransform (juce::AffineTransform::scale (7.0f, 3.0f, (float) centre.x, (float) centre.y));
            target->setAlpha (0.0);
        },
        [alive] (bool) {
            // Skipped if the view has gone by then. The reset goes to fixed values, not to the
            // border, alpha or transform the view had before the call.
            if (auto v = alive.lock())
            {
                v->setTransform ({});
                v->setAlpha (1.0);
                v->borderWidth = 0.0;
            }
        });
}

// Leaves a movie page and picks the next step from selectMenuNum, which the lesson's title page
// set, and for lesson 5 also from the progress count.
void TutorialView::endPlayMovie()
{
    scrClear();
    endMovie();
    // Phrase sync loads its tracks next, so it returns before deck 1 is started.
    if (selectMenuNum == 8)
    {
        runLessonStep ("auto_load");
        return;
    }
    // Starts deck 1 again before the next step; effect_moviePlay had paused it.
    Tutorialhelper::playTrack (screen, 0);
    if (selectMenuNum == 3)
        runLessonStep ("auto_load_R");
    else if (selectMenuNum == 5 && progressNowCnt == 9)
        runLessonStep ("learnPlayLoop");
    else if (selectMenuNum == 5 && progressNowCnt == 6)
        runLessonStep ("selectLoop_2");
    else if (selectMenuNum == 6)
        runLessonStep ("selectFx_2");
}

// Hides the player instead of removing it, and copes with no movie having been shown. Menu 9 is
// nothing but a movie, so its end is the end of the tutorial.
void TutorialView::endMovie()
{
    if (webView != nullptr)
        webView->setHidden (true);
    if (selectMenuNum == 9)
        TutorialEnd();
}

// The pad-effect view is looked up at index 5, so the array needs at least six entries. An empty
// slot or a panel of another type fails the cast and is skipped.
void TutorialView::updatePadFx()
{
    if (screen.PerformancePanelArray1_.size() > 5)
        if (auto* pads = dynamic_cast<deck::PerformanceFxPadView*> (screen.PerformancePanelArray1_[5].get()))
            pads->updatePadFx();
}

// Overwrites the stored pad setup with the lesson's own, so the user's must already be in
// userSettingFxPadDict if it is to come back.
void TutorialView::setDefaultpadFXView()
{
    platform::UserDefaults::standard().setObject (screen.saveFxPadDict1_, "DECK1_FX_PAD");
    updatePadFx();
}

void TutorialView::setUserSettingpadFXView()
{
    auto& defaults = platform::UserDefaults::standard();
    // Void stands for nothing stored, so the key is removed again instead of being written with an
    // empty value.
    if (userSettingFxPadDict.isVoid())
        defaults.removeObjectForKey ("DECK1_FX_PAD");
    else
        defaults.setObject (userSettingFxPadDict, "DECK1_FX_PAD");
    updatePadFx();
}

// Raises the flag that lets resetQuantizeValue know there is something to undo.
void TutorialView::setQuantizeTutorialValue()
{
    shared().quantizeChanged = true;
    tutorialHelper->setQuantize (4);
}

void TutorialView::resetQuantizeValue()
{
    // Makes the reset harmless to call from any exit: without a change, or on a second call,
    // nothing happens.
    if (! shared().quantizeChanged)
        return;
    tutorialHelper->resetQuantize();
    shared().quantizeChanged = false;
}

// Builds the retry panel once, hidden, and sizes it from its contents. The 83 in its first frame
// is replaced at the end.
void TutorialView::createRetryBtn()
{
    retryBase = std::make_shared<ui::Label> (SC::RectMake_baseEqual (59, 53, 550, 83));
    retryBase->setBackgroundColour (juce::Colours::black);
    retryBase->borderColour = style::boxBorder;
    retryBase->borderWidth = 1.0;
    auto words = std::make_shared<ui::Label> (ui::Rect (0, 0, retryBase->width(), 0));
    words->setFont (ui::Font::system (d (18)));
    words->setTextColour (style::text);
    words->setNumberOfLines (0);
    words->setJustification (juce::Justification::centred);
    words->setText (platform::LocalizedString::get ("TutorialPhrasesyncAPP_06Word02"));
    // Measured only after font, width and text are set, since the height depends on all three.
    words->setHeight (words->intrinsicSize().height + d (16));
    retryBase->addSubview (words);
    auto button = std::make_shared<ui::Button> (ui::Rect ((retryBase->width() - d (100)) / 2.0, words->bottom() + d (16), d (100), d (32)));
    button->setTitle (platform::LocalizedString::get ("TutorialPhrasesyncKZT410_09Word02"));
    button->setTitleColour (style::text);
    button->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { runLessonStep ("phraseSync_retry"); });
    retryBase->addSubview (button);
    // At scale 1 a text 40 high gives a label of 56, a button from 72 to 104 and a panel of 120.
    retryBase->setHeight (button->bottom() + d (16));
    retryBase->setHidden (true);
    addSubview (retryBase);
}

void TutorialView::pushTikoMovieBtn()
{
    scrClear();
    // Makes endMovie finish the tutorial when this movie is left.
    selectMenuNum = 9;
    makeBox ("TutorialSetup_01Word02", 62, 1);
    playMovie (platform::LocalizedString::get ("TutorialUrlFooterTikoMovie"));
    auto button = makeNextBtn ({ 233, 0, 200, 40 }, "TutorialSetup_01Button04",
                               [] { dispMovieList (platform::LocalizedString::get ("TutorialUrlFooterTikoMovieList")); });
    // playMovie has to run first, because the button takes its y from the player it creates.
    button->setY (webView->bottom() + d (15));
}

void TutorialView::dispMovieList (const juce::String& path)
{
    platform::UrlOpener::open (platform::LocalizedString::get ("TutorialUrlHeaderMovieList") + path);
}

// Shows a still with a Play button that opens the movie through UrlOpener, and meanwhile checks in
// the background that the address answers. It needs this view to be owned by a shared_ptr.
void TutorialView::playMovie (const juce::String& movieKey)
{
    const auto base = movieAddressBase().isNotEmpty() ? movieAddressBase() : platform::LocalizedString::get ("TutorialUrlHeaderMovie");
    const auto address = base + movieKey
                         + platform::LocalizedString::get ("TutorialUrlYouTubeParameter");
    webView = std::make_shared<ui::View> (SC::RectMake_baseEqual (148, 110, 370, 208));
    webView->setBackgroundColour (juce::Colours::black);
    webView->identifier = "TutorialMovie";
    webView->tag = 1;
    auto still = std::make_shared<ui::ImageView> (webView->getBounds());
    still->mode = ui::ImageView::Mode::aspectFit;
    still->image = ui::Image::named ("img_tutorial_movie_still");
    webView->addSubview (still);
    auto play = std::make_shared<ui::Button> (webView->getBounds().withSizeKeepingCentre (d (80), d (40)));
    play->setTitle ("Play");
    play->setTitleColour (style::text);
    play->borderColour = style::text;
    play->borderWidth = 1.0;
    // The address is captured by value, as the tap comes long after this call has returned.
    play->addTarget (ui::Control::touchUpInside, [address] (ui::Control&, ui::Control::Event) { platform::UrlOpener::open (address); });
    webView->addSubview (play);
    addSubview (webView);

    // The page is checked off the main thread; the answer comes back only
    // to a view that still shows this player.
    std::weak_ptr<ui::View> player = webView;
    // Weak pointers keep a slow check from holding a closed tutorial view or an old player alive.
    std::weak_ptr<ui::View> self = shared_from_this();
    movieChecks().addOperation ([address, player, self] (const platform::Operation&) {
        int status = 0;
        const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                 .withConnectionTimeoutMs ((int) (kMovieCheckSeconds * 1000))
                                 .withHttpRequestCmd ("HEAD")
                                 .withStatusCode (&status);
        // The order matters: status is filled in by opening the stream, so it is read last. Codes
        // 200 to 399 count as reached.
        const bool reached = juce::URL::isProbablyAWebsiteURL (address) && juce::URL (address).createInputStream (options) != nullptr
                             && status >= 200 && status < 400;
        if (! reached)
            platform::MainQueue::dispatchAsync ([player, self] {
                auto view = std::static_pointer_cast<TutorialView> (self.lock());
                // Comparing players drops a late answer for an earlier movie, which would
                // otherwise cover the one now showing.
                if (view != nullptr && player.lock() != nullptr && view->webView == player.lock())
                    view->movieUnreachable();
            });
    });
}

// Takes effect from the next playMovie call; a check already queued keeps its own address. An
// empty string brings back the localized header.
void TutorialView::setMovieAddressBase (const juce::String& base)
{
    movieAddressBase() = base;
}

// Covers the whole player with the alert text, the Play button included, since the label is added
// last. webView must not be null, which the caller has checked.
void TutorialView::movieUnreachable()
{
    auto label = std::make_shared<ui::Label> (webView->getBounds());
    label->setBackgroundColour (juce::Colours::black);
    label->setTextColour (style::text);
    label->setJustification (juce::Justification::centred);
    label->setNumberOfLines (0);
    label->setFont (ui::Font::system (d (18)));
    label->setText (platform::LocalizedString::get ("Tutorial_02Alert01"));
    label->identifier = "Tutorial_02Alert01";
    webView->addSubview (label);
}

} // namespace tutorial
