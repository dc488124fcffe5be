/*
 * Builds and drives one deck's pad panel. createView makes the views, loads the pack's samples and
 * registers the notification observers, and most later calls return early until it has run.
 * Controller events only set the SHIFT and pad-mode flags, from which showPage derives the visible
 * page and whether hot cue pads play or delete. Pad presses go to the deck's player, the engine or
 * a chooser, and the results come back as notifications or delegate calls that update the labels.
 * The sampler labels also serve as the panel's record of what the slots hold: padNames reads them
 * back to detect an unsaved pack.
 */
#include "JogWcView.h"

#include "DeckButton_Common.h"
#include "DeckCfxFunction.h"
#include "DeckPanelControls.h"
#include "DeckStateFormat.h"
#include "JogMainViewController.h"
#include "PerformanceFxXyView.h"
#include "PerformanceHotCueView.h"
#include "PerformancePopupSamplerTableViewController.h"
#include "PerformanceTikoView.h"
#include "SamplerPackDef.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_UiSampler.h"
#include "Source/engine/DjEngineIF.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/screens/shell/Texts.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/waveform/render/ImageMask.h"

namespace deck
{

namespace
{
namespace compactPads
{
const juce::Colour kGrey { 112, 112, 112 };
const juce::Colour kHeaderGrey { 89, 89, 89 };
const juce::Colour kPresetGrey { 203, 203, 203 };
const juce::Colour kLoopOrange { 250, 140, 0 };
const juce::Colour kPadLit { 170, 66, 244 };
const juce::Colour kCfxLit { 103, 92, 255 };
const char* const kPadImages[] = { "btn_tiko_general_l_1nrm.png", "btn_tiko_general_c_1nrm.png", "btn_tiko_general_c_1nrm.png",
                                   "btn_tiko_general_r_1nrm.png" };
const char* const kHotCueKeys[] = { "BasicHotCueA", "BasicHotCueB", "BasicHotCueC", "BasicHotCueD" };
constexpr int kSampleNameTag = -91;
// Design size of the whole panel; the frames in resizeObject are written in these units unless a
// child gives its own base.
const ui::Size kBase { 559.0, 101.0 };

// Turns design units into a frame. Views inside a button pass that button's design size as the
// base, such as 95 × 60 for a pad, so their coordinates count from the button's corner and not the
// panel's.
ui::Rect on (double x, double y, double w, double h, ui::Size base = kBase)
{
    return DeckPanelControls::onBase (x, y, w, h, base);
}

juce::Font medium (float size)
{
    return DeckPanelControls::font ("HelveticaNeue-Medium", size);
}
} // namespace compactPads
} // namespace


JogWcView::~JogWcView()
{
    // The observers registered in createView capture this, so they have to be gone before the
    // object is.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

// Makes one pad button with its touch handlers. The tag is one-based and is what the handlers use
// to find the cue or slot, so it must match the pad's place in the arrays plus one.
std::shared_ptr<ui::Button> JogWcView::makePad (ui::View& page, int tag, bool hotCuePad)
{
    auto button = DeckPanelControls::createBtn (page, {}, {});
    button->tag = tag;
    // The handlers look DeckBtnCommon up at the moment of the touch, so it may still be null while
    // the pads are being built.
    auto* common = &jmvc;
    if (hotCuePad)
    {
        button->addTarget (ui::Control::touchDown, [this] (ui::Control& c, ui::Control::Event) { btnHotCueDidPush (c); });
        button->addTarget (ui::Control::touchUpInside | ui::Control::touchUpOutside,
                           [this] (ui::Control& c, ui::Control::Event) { btnHotCueDidUp (c); });
        button->addTarget (ui::Control::touchCancel, [common] (ui::Control& c, ui::Control::Event) {
            if (common->DeckBtnCommon != nullptr)
                common->DeckBtnCommon->btnTouchUp (c);
        });
        return button;
    }
    // The two middle pads of a row take the square press look, the outer two the other one, in
    // step with the l, c, c, r order of kPadImages. Tag 6 gives (6 - 1) % 4 = 1, a middle pad; tag
    // 8 gives 3, the right end.
    const int inRow = (tag - 1) % 4;
    const bool square = inRow == 1 || inRow == 2;
    button->addTarget (ui::Control::touchDown, [this, square] (ui::Control& c, ui::Control::Event) {
        if (jmvc.DeckBtnCommon != nullptr)
        {
            if (square)
                jmvc.DeckBtnCommon->btnSquareTouchDwon (c);
            else
                jmvc.DeckBtnCommon->btnTouchDwon (c);
        }
        // The slot chooser opens on touch down; the release handlers below only restore the
        // button's look.
        btnSamplerDidPush (c);
    });
    button->addTarget (ui::Control::touchUpInside | ui::Control::touchUpOutside | ui::Control::touchCancel,
                       [common] (ui::Control& c, ui::Control::Event) {
                           if (common->DeckBtnCommon != nullptr)
                               common->DeckBtnCommon->btnTouchUp (c);
                       });
    return button;
}

void JogWcView::createView (int deckNumber)
{
    // A second call would register the observers again and stack a second set of views on the
    // first, so the panel is built once.
    if (NormalView_ != nullptr)
        return;
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (this, "updateCfxBtn", nullptr, [this] (const platform::Notification& n) { updateCfxBtn (n); });
    centre.addObserver (this, "updateSamplerBtn", nullptr, [this] (const platform::Notification& n) { updateSamplerBtn (n); });
    centre.addObserver (this, "updateSamplerBtn2", nullptr, [this] (const platform::Notification& n) { updateSamplerBtn2 (n); });

    // Any number other than 1 is taken as deck 2.
    Deck_ = deckNumber == 1 ? 1 : 2;
    ShiftKey_ = false;
    HotCueKey_ = true;
    HotCueDelete_ = false;
    // Filled in effect order, because updateCfxBtn and tiko4ISOMode use the effect's index
    // directly as the position in this list.
    CfxTitleArray_.clear();
    for (int i = 0; i < DeckCfxFunction::kEffectCount; ++i)
        CfxTitleArray_.add (DeckCfxFunction::localizedName (i));

    // The deck's pack, each of its samples loaded into the deck's slots.
    rebuildPackLists (true);
    // The position is read only after the lists are rebuilt, since it is checked against the
    // length of the merged list. A negative position is treated like one past the end.
    SelectSampler_ = SamplerPackDef::deckPosition (Deck_);
    if (SelectSampler_ < 0 || SelectSampler_ >= SamplerPackArray_.size())
    {
        SelectSampler_ = 0;
        SamplerPackDef::setDeckPosition (Deck_, 0);
    }
    const auto pack = SamplerPackArray_[SelectSampler_];
    // An unknown pack gives an empty list, and a StringArray returns an empty string for an index
    // past its end, so missing samples become blank pad names.
    const auto samples = SamplerPackDef::packSamples (pack).value_or (juce::StringArray());

    // The hot cue page starts visible, matching HotCueKey_ = true and ShiftKey_ = false above.
    // Visibility is handled by alpha throughout, so hidden pages keep their views and go on
    // receiving label updates.
    for (auto* page : { &NormalView_, &ShiftView_, &HotCueView_, &HotCueShiftView_ })
    {
        *page = std::make_shared<ui::View>();
        (*page)->setAlpha (page == &HotCueView_ ? 1.0 : 0.0);
        (*page)->borderWidth = 2.0;
        addSubview (*page);
    }

    CfxSettingView_ = DeckPanelControls::makeImage (*this, "img_tiko_header_cfx.png");
    CfxSettingBtnLabel_ = DeckPanelControls::makeLabel (*CfxSettingView_, shell::Texts::get ("TikoCFX"), compactPads::kHeaderGrey);
    // The press is handed to the deck's colour-effect object, looked up at that moment. This panel
    // changes its label when an "updateCfxBtn" notification arrives.
    CfxSettingBtn_ = DeckPanelControls::makeButton (jmvc, *this, Deck_, {}, "TikoCfx" + juce::String (Deck_), DeckPanelControls::Press::square,
                                                    [this] (ui::Control& c) {
                                                        if (jmvc.DeckCfxFunction_ != nullptr)
                                                            jmvc.DeckCfxFunction_->btnChangeCfxDidPush (c);
                                                    });
    CfxSettingLabel_ = DeckPanelControls::makeLabel (*CfxSettingBtn_, shell::Texts::get ("CFXFilter"), compactPads::kGrey);
    arrows.push_back (DeckPanelControls::makeImage (*CfxSettingBtn_, "icon_selectarrow_down12_bk"));

    SamplerPresetView_ = DeckPanelControls::makeImage (*this, "btn_general_1nrm");
    SamplerPresetBtn_ = DeckPanelControls::makeButton (jmvc, *this, 0, {}, "TikoSamplerPack" + juce::String (Deck_),
                                                       DeckPanelControls::Press::square, [this] (ui::Control&) { btnPullDownDidPush(); });
    SamplerLabel_ = DeckPanelControls::makeLabel (*SamplerPresetBtn_, shell::Texts::get ("TikoSampler"), compactPads::kPresetGrey);
    SamplerPresetLabel_ = DeckPanelControls::makeLabel (*SamplerPresetBtn_, pack, compactPads::kGrey);
    DeckPanelControls::makeImage (*SamplerPresetBtn_, "icon_selectarrow_tiko_sampler");
    HotCuePreset_ = DeckPanelControls::makeImage (*this, "img_tiko_header_hotcue.png");
    HotCuePresetLabel_ = DeckPanelControls::makeLabel (*this, shell::Texts::get ("TikoHotCue"), compactPads::kHeaderGrey);

    // Pads 0-3 go on the normal page and 4-7 on the shift page, each with its sample loaded at
    // once. For p = 5 that is the shift page, image 1, tag 6 and pad index 5 in samplerLoad.
    for (int p = 0; p < kPads; ++p)
    {
        auto& page = p < 4 ? *NormalView_ : *ShiftView_;
        TikoPerfmView_[(size_t) p] = DeckPanelControls::makeImage (page, compactPads::kPadImages[p % 4]);
        TikoPerfmBtn_[(size_t) p] = makePad (page, p + 1, false);
        TikoPerfmBtn_[(size_t) p]->identifier = "TikoSampler" + juce::String (Deck_) + "_" + juce::String (p + 1);
        TikoPerfmLabel_[(size_t) p] = DeckPanelControls::makeLabel (*TikoPerfmBtn_[(size_t) p], samples[p], compactPads::kGrey);
        TikoPerfmLabel_[(size_t) p]->tag = compactPads::kSampleNameTag;
        arrows.push_back (DeckPanelControls::makeImage (*TikoPerfmBtn_[(size_t) p], "icon_selectarrow_down12_bk"));
        samplerLoad (samples[p], Deck_ - 1, p);
    }
    // Each cue gets two buttons with the same tag, one on the hot cue page and one on the delete
    // page. Both share the same handlers; HotCueDelete_ and not the button decides what a press
    // does.
    for (int c = 0; c < kHotCues; ++c)
        for (bool del : { false, true })
        {
            auto& page = del ? *HotCueShiftView_ : *HotCueView_;
            (del ? TikoHotCueDelView_ : TikoHotCueView_)[(size_t) c] = DeckPanelControls::makeImage (page, compactPads::kPadImages[c]);
            auto button = makePad (page, c + 1, true);
            button->identifier = (del ? "TikoHotCueDel" : "TikoHotCue") + juce::String (Deck_) + "_" + juce::String (c + 1);
            (del ? TikoHotCueDel_ : TikoHotCue_)[(size_t) c] = button;
            (del ? TikoHotCueDelLabel_ : TikoHotCueLabel_)[(size_t) c] = DeckPanelControls::makeLabel (*button, shell::Texts::get (compactPads::kHotCueKeys[c]), compactPads::kGrey);
            if (del)
                DeckPanelControls::makeImage (*button, "icon_hotcue_delete_tiko");
            auto loopIcon = DeckPanelControls::makeImage (*button, "icon_loop_tiko");
            loopIcon->setHidden (true);
            (del ? TikoHotCueDelLoop_ : TikoHotCueLoop_)[(size_t) c] = loopIcon;
        }
    centre.addObserver (this, "PreferenceNotificationTiko4CFXChanged", nullptr, [this] (const platform::Notification&) { tiko4ISOMode(); });
    // Pages are chosen before the first layout; the true passed to resizeObject also sets the
    // button image and the text gradations, which later layouts leave alone.
    showPage();
    resizeObject (Deck_, true);
}

// Read afresh at each call, so a changed setting or device type takes effect at the next
// tiko4ISOMode.
bool JogWcView::cfxShown() const
{
    return PreferenceManager::sharedManager().isOnCFX() && jmvc.ConnectDeviceType_ == 1;
}

// Lays out every view for the given deck side. It can be called again at any time after
// createView, since it sets absolute frames and accumulates nothing.
void JogWcView::resizeObject (int deckNumber, bool load)
{
    if (NormalView_ == nullptr)
        return;
    const bool first = deckNumber == 1;
    // Until the first tiko4ISOMode the block counts as shown.
    const bool cfx = CfxSettingBtn_->getAlpha() > 0.0 && cfxShown();
    // o is where the pad area starts on the panel and p the shift applied inside a page. On deck 2
    // with the block shown, the page starts at 0 and the first pad at 160 + 5 = 165; with it
    // hidden, the page itself starts at 160 and the pad at 5 within it, again 165. Changing one
    // without the other would make the pads jump.
    const double o = first ? 0.0 : 160.0, p = cfx ? o : 0.0;
    for (auto* page : { NormalView_.get(), ShiftView_.get(), HotCueView_.get(), HotCueShiftView_.get() })
    {
        page->setBackgroundColour (juce::Colours::black.withAlpha (0.85f));
        page->cornerRadius = 5.0;
        const bool hot = page == HotCueView_.get() || page == HotCueShiftView_.get();
        // Hot cue pages start 12 lower and are 12 shorter, so both kinds end at 101.
        page->setFrame (cfx ? compactPads::on (0, hot ? 12 : 0, 559, hot ? 89 : 101) : compactPads::on (o, hot ? 12 : 0, 399, hot ? 89 : 101));
    }
    // The block sits on the right for deck 1 (459 to 554) and on the left for deck 2 (5 to 100),
    // with the header and pads filling the other side.
    const double cfxX = first ? 459.0 : 5.0;
    CfxSettingView_->setFrame (compactPads::on (cfxX, 17, 95, 16));
    // Takes the parent's bounds, so the parent's frame has to be set first.
    CfxSettingBtnLabel_->setFrame (CfxSettingView_->getBounds());
    CfxSettingBtn_->setFrame (compactPads::on (cfxX, 36, 95, 60));
    CfxSettingLabel_->setFrame (compactPads::on (0, 16, 95, 14, { 95.0, 60.0 }));
    const double headerX = first ? 5.0 : 165.0;
    SamplerPresetView_->setFrame (compactPads::on (headerX, 5, 389, 28));
    SamplerPresetBtn_->setFrame (compactPads::on (headerX, 5, 389, 28));
    SamplerLabel_->setFrame (compactPads::on (5, 0, 75, 28, { 389.0, 28.0 }));
    SamplerPresetLabel_->setFrame (compactPads::on (90.5, 0, 256, 28, { 389.0, 28.0 }));
    HotCuePreset_->setFrame (compactPads::on (headerX, 17, 389, 16));
    HotCuePresetLabel_->setFrame (compactPads::on (headerX, 17, 389, 16));
    // Left edges of the four pads in a row: 95 wide with a gap of 3, so the last ends at 299 + 95
    // = 394, level with the right end of the 389 wide header that starts at 5.
    const double xs[] = { 5.0, 103.0, 201.0, 299.0 };
    for (int i = 0; i < kPads; ++i)
    {
        const auto frame = compactPads::on (p + xs[i % 4], 36, 95, 60);
        TikoPerfmView_[(size_t) i]->setFrame (frame);
        TikoPerfmBtn_[(size_t) i]->setFrame (frame);
        TikoPerfmLabel_[(size_t) i]->setFrame (compactPads::on (5, 1, 85, 44, { 95.0, 60.0 }));
        TikoPerfmLabel_[(size_t) i]->setFont (compactPads::medium (14.0f));
    }
    for (int c = 0; c < kHotCues; ++c)
    {
        // 24 here and 36 for the sampler pads give the same height on the panel, because the hot
        // cue pages start at 12.
        const auto frame = compactPads::on (p + xs[c], 24, 95, 60);
        for (auto* v : { (ui::View*) TikoHotCueView_[(size_t) c].get(), (ui::View*) TikoHotCueDelView_[(size_t) c].get(),
                         (ui::View*) TikoHotCue_[(size_t) c].get(), (ui::View*) TikoHotCueDel_[(size_t) c].get() })
            v->setFrame (frame);
        for (auto* label : { TikoHotCueLabel_[(size_t) c].get(), TikoHotCueDelLabel_[(size_t) c].get() })
        {
            label->setFrame (compactPads::on (0, 0, 95, 60, { 95.0, 60.0 }));
            label->setFont (compactPads::medium (16.0f));
        }
        for (auto* icon : { TikoHotCueLoop_[(size_t) c].get(), TikoHotCueDelLoop_[(size_t) c].get() })
            icon->setFrame (compactPads::on (56, 23, 20, 14, { 95.0, 60.0 }));
    }
    // The list holds the arrows of the colour-effect button and the eight sampler pads, which
    // share the 95 × 60 size; 41.5 centres a 12 wide arrow, (95 - 12) / 2. An arrow added to it
    // from a button of another size would be misplaced.
    for (auto& arrow : arrows)
        arrow->setFrame (compactPads::on (41.5, 44, 12, 12, { 95.0, 60.0 }));
    for (auto* label : { CfxSettingBtnLabel_.get(), SamplerLabel_.get(), HotCuePresetLabel_.get() })
        label->setFont (compactPads::medium (12.0f));
    for (auto* label : { CfxSettingLabel_.get(), SamplerPresetLabel_.get() })
        label->setFont (compactPads::medium (14.0f));
    // Needed on the first layout only; after that, whoever changes a gradated text applies the
    // gradation again, as showName does.
    if (load)
    {
        CfxSettingBtn_->setBackgroundImage (ui::Image::named ("btn_tiko_cfx_1nrm.png"));
        waveform::ImageMask::textGradation (SamplerPresetLabel_.get());
        for (auto& label : TikoPerfmLabel_)
            waveform::ImageMask::textGradation (label.get());
    }
}

void JogWcView::tiko4ISOMode()
{
    if (NormalView_ == nullptr)
        return;
    // The alphas have to be set before resizeObject runs, since it reads the button's alpha to
    // choose between the wide and the narrow pages.
    const double a = cfxShown() ? 1.0 : 0.0;
    for (auto* v : { (ui::View*) CfxSettingBtn_.get(), (ui::View*) CfxSettingBtnLabel_.get(), (ui::View*) CfxSettingView_.get(),
                     (ui::View*) CfxSettingLabel_.get() })
        v->setAlpha (a);
    CfxSettingLabel_->setText (CfxTitleArray_[Deck_ == 1 ? jmvc.XyPadCfx1_ : jmvc.XyPadCfx2_]);
    resizeObject (Deck_, false);
}

// ---- pages

void JogWcView::btnShiftDidPush (bool on, int deckNumber)
{
    // Events for the other deck are ignored, so each panel follows its own deck's buttons.
    if (deckNumber != Deck_)
        return;
    ShiftKey_ = on;
    showPage();
}

void JogWcView::btnTikoHotCueDidPush (bool on, int deckNumber)
{
    if (deckNumber != Deck_)
        return;
    HotCueKey_ = on;
    showPage();
}

int JogWcView::shownPage() const
{
    // The pad mode counts 2 and SHIFT 1: hot cue mode with SHIFT held gives 2 + 1 = 3, the delete
    // page.
    return (HotCueKey_ ? 2 : 0) + (ShiftKey_ ? 1 : 0);
}

void JogWcView::showPage()
{
    // One state: the delete page shows exactly while the pads delete.
    HotCueDelete_ = HotCueKey_ && ShiftKey_;
    const int page = shownPage();
    // The order must match the numbers shownPage returns.
    const ui::View* pages[] = { NormalView_.get(), ShiftView_.get(), HotCueView_.get(), HotCueShiftView_.get() };
    for (int i = 0; i < 4; ++i)
        const_cast<ui::View*> (pages[i])->setAlpha (i == page ? 1.0 : 0.0);
    // The sampler pack header and the hot cue caption share the same place, so exactly one of them
    // is visible.
    const double sampler = HotCueKey_ ? 0.0 : 1.0;
    for (auto* v : { (ui::View*) SamplerPresetView_.get(), (ui::View*) SamplerPresetBtn_.get(), (ui::View*) SamplerLabel_.get(),
                     (ui::View*) SamplerPresetLabel_.get() })
        v->setAlpha (sampler);
    HotCuePreset_->setAlpha (1.0 - sampler);
    HotCuePresetLabel_->setAlpha (1.0 - sampler);
}

// ---- hot cues

djplay::UiPlayer* JogWcView::loadedPlayer() const
{
    // Null when the deck has no player, the player has no state, or its play mode does not count
    // as loaded; callers need only this one check before using the cues.
    auto* player = jmvc.player (Deck_ - 1);
    auto* state = player != nullptr ? player->getState() : nullptr;
    return state != nullptr && DeckStateFormat::isLoaded (state->getPlayMode()) ? player : nullptr;
}

void JogWcView::btnHotCueDidPush (ui::View& button)
{
    // The pressed look comes before the player check, so a pad responds visibly even with no track
    // loaded.
    if (jmvc.DeckBtnCommon != nullptr)
        jmvc.DeckBtnCommon->btnTouchDwon (button);
    const int t = button.tag;
    auto* player = loadedPlayer();
    if (player == nullptr || t < 1 || t > kHotCues)
        return;
    if (! HotCueDelete_)
    {
        // The player counts cues from 0, so tag 1 (A) becomes cue 0.
        player->hotCueOn (t - 1);
        return;
    }
    // A deck index outside 0 to 3 is replaced by 0. With the tags one-based, D has tag 4 and is
    // deleted as number 5.
    const int index = player->getDeckIndex();
    // The engine's cue numbers start at 2 (A).
    if (auto* engine = djengine::DjEngineIF::getInstance())
        engine->deleteHotCue (index >= 0 && index <= 3 ? index : 0, t + 1);
}

void JogWcView::btnHotCueDidUp (ui::View& button)
{
    if (jmvc.DeckBtnCommon != nullptr)
        jmvc.DeckBtnCommon->btnTouchUp (button);
    // The off is sent whatever HotCueDelete_ says, so a cue started before SHIFT went down still
    // gets its release.
    if (auto* player = loadedPlayer(); player != nullptr && button.tag >= 1 && button.tag <= kHotCues)
        player->hotCueOff (button.tag - 1);
}

// Shows the state of one cue, numbered from 0. An in point of 0 or more with out at 0 is a plain
// cue in its pad colour, both above 0 is a loop in orange with the loop icon, and a negative in
// point leaves the pad grey.
void JogWcView::confirmView (int hotCue, int in, int out)
{
    if (hotCue < 0 || hotCue >= kHotCues || NormalView_ == nullptr)
        return;
    const bool plain = in >= 0 && out == 0, loop = in > 0 && out > 0;
    const auto colour = plain ? PerformanceHotCueView::padColour (hotCue) : loop ? compactPads::kLoopOrange : compactPads::kGrey;
    const auto c = (size_t) hotCue;
    // Both pages are updated together, so switching between them needs no refresh.
    for (auto* label : { TikoHotCueLabel_[c].get(), TikoHotCueDelLabel_[c].get() })
        label->setTextColour (colour);
    for (auto* icon : { TikoHotCueLoop_[c].get(), TikoHotCueDelLoop_[c].get() })
        icon->setHidden (! loop);
}

void JogWcView::updateCfxBtn (const platform::Notification& notification)
{
    const int deck = (int) notification.userInfo["deck"];
    // Despite its key, "title" carries the effect's index, not its text.
    const int index = (int) notification.userInfo["title"];
    // The selection itself (engine, the deck's index, the stored setting,
    // the compact panel's title) is the colour-effect object's.
    if (deck == Deck_ && index >= 0 && index < CfxTitleArray_.size() && CfxSettingLabel_ != nullptr)
    {
        CfxSettingLabel_->setText (CfxTitleArray_[index]);
        // A new effect also releases any hold on the deck's XY and tiko panels, where those exist.
        if (auto* xy = jmvc.xyPanel (Deck_))
            xy->holdRelease();
        if (auto* tiko = jmvc.tikoPanel (Deck_))
            tiko->holdRelease();
    }
    (Deck_ == 1 ? jmvc.isGaComboFxSend1_ : jmvc.isGaComboFxSend2_) = true;
}

// ---- sampler

void JogWcView::samplerLoad (const juce::String& name, int deckIndex, int pad)
{
    // Loading returns at once; the clip becomes ready compactPads::on the loader's side.
    auto* facade = jmvc.getDJSystemFunction_();
    // Without the facade or its sampler the load is skipped silently and the label still shows the
    // name.
    if (auto* sampler = facade != nullptr ? facade->getUiManager().getSampler() : nullptr)
        sampler->loadSample (deckIndex, pad, SamplerPackDef::getSamplerFilePathInPack (name));
}

void JogWcView::btnSamplerDidPush (ui::View& button)
{
    const int t = button.tag;
    // The chooser gets the zero-based slot and the name now shown on the pad.
    if (t >= 1 && t <= kPads)
        PerformancePopupSamplerTableViewController::present (jmvc, Deck_ + 2, t - 1, TikoPerfmLabel_[(size_t) (t - 1)]->getText());
}

// Expects a pad index already checked to be 0 to 7. The gradation is applied again after every
// text change.
void JogWcView::showName (int pad, const juce::String& name)
{
    auto& label = TikoPerfmLabel_[(size_t) pad];
    label->setText (name);
    waveform::ImageMask::textGradation (label.get());
}

void JogWcView::updateSamplerBtn (const platform::Notification& notification)
{
    if ((int) notification.userInfo["deck"] != Deck_ || NormalView_ == nullptr)
        return;
    // "btn" is zero-based here but one-based in updateSamplerBtn2; the two notifications must not
    // be mixed up.
    const int b = (int) notification.userInfo["btn"];
    if (b < 0 || b >= kPads)
        return;
    const auto name = notification.userInfo["sampler"].toString();
    showName (b, name);
    samplerLoad (name, Deck_ - 1, b);
    juce::NamedValueSet info;
    info.set ("sampler", name);
    info.set ("deck", Deck_);
    info.set ("btn", b);
    // Posted after the pad is updated, with the same zero-based "btn" that came in.
    platform::NotificationCenter::defaultCenter().post ("UpdateSampler2", this, info);
}

void JogWcView::updateSamplerBtn2 (const platform::Notification& notification)
{
    // One-based, so 8 is the last pad and maps to label 7. Only the name is shown; loading here as
    // well would repeat a load already made.
    const int b = (int) notification.userInfo["btn"];
    if ((int) notification.userInfo["deck"] != Deck_ || b < 1 || b > kPads || NormalView_ == nullptr)
        return;
    showName (b - 1, notification.userInfo["sampler"].toString());
}

void JogWcView::rebuildPackLists (bool catalogueToo)
{
    // Passing true includes the catalogue; this is done when the panel is built and after a pack
    // is changed or deleted, while plain refreshes pass false.
    SamplerPackDef::rebuildPackLists (DefaultSamplerPackArray_, SaveSamplerPackArray_, SamplerPackArray_, catalogueToo);
}

// Uses the merged pack list as it stands, so rebuildPackLists has to come first. A selection
// outside the list falls back to 0 for display and, unlike in createView, is not stored.
void JogWcView::showPackAndNames()
{
    if (SelectSampler_ < 0 || SelectSampler_ >= SamplerPackArray_.size())
        SelectSampler_ = 0;
    const auto pack = SamplerPackArray_[SelectSampler_];
    SamplerPresetLabel_->setText (pack);
    waveform::ImageMask::textGradation (SamplerPresetLabel_.get());
    const auto samples = SamplerPackDef::packSamples (pack).value_or (juce::StringArray());
    for (int p = 0; p < kPads; ++p)
        showName (p, samples[p]);
}

void JogWcView::samplerUpdate (int deckNumber)
{
    if (NormalView_ == nullptr)
        return;
    SelectSampler_ = SamplerPackDef::deckPosition (deckNumber);
    rebuildPackLists (false);
    showPackAndNames();
}

// Always gives eight names in slot order, blanks included, read from the labels.
juce::StringArray JogWcView::padNames() const
{
    juce::StringArray names;
    for (const auto& label : TikoPerfmLabel_)
        names.add (label->getText());
    return names;
}

// directSave goes to the pop-up as it is; only the Yes answer in btnPullDownDidPush gives it a
// value.
void JogWcView::presentPackPopup (std::optional<bool> directSave)
{
    PerformancePopupSamplerPackTableViewController::present (jmvc, this, Deck_, padNames(), directSave);
}

// Opens the pack pop-up, first asking when the pads no longer match the pack.
void JogWcView::btnPullDownDidPush()
{
    SelectSampler_ = SamplerPackDef::deckPosition (Deck_);
    rebuildPackLists (false);
    const auto names = SamplerPackDef::packSamples (SamplerPresetLabel_->getText());
    // Compares names, order and count with the stored pack. Replacing one sample is enough to
    // bring up the question, as is a pack name that packSamples does not know.
    if (names.has_value() && *names == padNames())
    {
        presentPackPopup (std::nullopt);
        return;
    }
    auto alert = ui::AlertController::alert ({}, shell::Texts::get ("CautionWithoutSaveNew"));
    alert->addAction ({ shell::Texts::get ("CommonButtunNo"), ui::AlertController::ActionStyle::normal, [this] { presentPackPopup (std::nullopt); } });
    alert->addAction ({ shell::Texts::get ("CommonButtunYes"), ui::AlertController::ActionStyle::normal, [this] { presentPackPopup (false); } });
    jmvc.present (alert, true);
}

// Called with the pack chosen in the pop-up. The lists are rebuilt before the name is looked up,
// so that a newly saved pack can be found.
void JogWcView::samplerPackChange (const juce::String& name, int)
{
    SamplerPresetLabel_->setText (name);
    waveform::ImageMask::textGradation (SamplerPresetLabel_.get());
    rebuildPackLists (true);
    // indexOf gives -1 for a name not in the list, which becomes position 0.
    SelectSampler_ = std::max (0, SamplerPackArray_.indexOf (name));
    SamplerPackDef::setDeckPosition (Deck_, SelectSampler_);
    juce::NamedValueSet info;
    info.set ("title", SamplerPackArray_[SelectSampler_]);
    info.set ("select", SelectSampler_);
    // The deck number is part of the notification's name, such as "updatePerformanceSamplerPack1",
    // so an observer subscribes to one deck.
    platform::NotificationCenter::defaultCenter().post ("updatePerformanceSamplerPack" + juce::String (Deck_), this, info);
}

void JogWcView::samplerPackDelete (int savedIndex)
{
    // The lists have to drop the deleted pack before the new selection is worked out from the
    // shown pack's name and the deleted index.
    rebuildPackLists (true);
    SelectSampler_ = SamplerPackDef::afterSavedPackDeleted (Deck_, SamplerPresetLabel_->getText(), savedIndex);
}

void JogWcView::cfxSettingOn (bool on)
{
    // The label exists only after createView; an earlier knob event is dropped.
    if (CfxSettingLabel_ != nullptr)
        CfxSettingLabel_->setTextColour (on ? compactPads::kCfxLit : compactPads::kGrey);
}

void JogWcView::samplerState (int padId, int state)
{
    // Pad ids run from 23 to 30 for the eight slots, so id 25 lights label 2. States other than 0
    // and 1 leave the colour as it was.
    if (padId < kFirstPadId || padId >= kFirstPadId + kPads || (state != 0 && state != 1) || NormalView_ == nullptr)
        return;
    TikoPerfmLabel_[(size_t) (padId - kFirstPadId)]->setTextColour (state == 1 ? compactPads::kPadLit : compactPads::kGrey);
}

} // namespace deck
