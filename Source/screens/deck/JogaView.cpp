/*
 * Builds the information bar over the two decks, keeps it laid out, and turns its button presses
 * into calls on the deck screen, the mixer and the stored settings. createView makes the elements
 * once and ends in resizeObject, which can be repeated since it only moves and refreshes what
 * exists. The zoomed waveform and the two overviews are shared with the deck screen: this class
 * creates and places them, and the screen reaches them through its own members. A change of the
 * audio-split preference arrives as a notification and runs the layout again, whose last step
 * shows or hides the cue buttons. Public methods take deck numbers 1 and 2, while the arrays are
 * indexed 0 and 1.
 */
#include "JogaView.h"

#include "DeckStateFormat.h"
#include "JogMainViewController.h"
#include "StreamingProgressView.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_MixerControlComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/waveform/views/LevelMeterView.h"
#include "Source/waveform/views/WaveLoudView.h"
#include "Source/waveform/views/WaveZoomTwinView.h"

#include <cmath>

namespace deck
{

namespace
{
const juce::Colour kBorderGrey { 49, 49, 49 };
const juce::Colour kSeparatorGrey { 83, 83, 83 };
// Indexed by array position, not deck number. The keys name stored settings, so renaming one would
// lose the time mode a user has already chosen.
const char* const kTimeModeKeys[2] = { "DECK1_TIME_MODE", "DECK2_TIME_MODE" };
const char* const kAudioSplitChanged = "PreferenceNotificationAudioSplitChanged";

// Falls back to JUCE's default typeface at the unscaled size when FontSize returns no font for
// this name.
juce::Font fontOf (const char* name, float size)
{
    return shell::SizeCompatibility::FontSize (name, size).value_or (juce::Font (size));
}

// Touch is switched off because some labels are added above buttons they overlap; the time labels,
// for example, lie within the area of the cover-art button.
std::shared_ptr<ui::Label> makeLabel (const juce::String& text, const char* font, float size, juce::Colour colour,
                                      juce::Justification justification)
{
    auto label = std::make_shared<ui::Label>();
    label->setText (text);
    label->setFont (fontOf (font, size));
    label->setTextColour (colour);
    label->setJustification (justification);
    label->userInteractionEnabled = false;
    return label;
}

// A plain coloured rectangle that takes no touches, used for the hairlines and also for the zoom
// covers and the centre background.
std::shared_ptr<ui::View> line (juce::Colour colour)
{
    auto v = std::make_shared<ui::View>();
    v->setBackgroundColour (colour);
    v->userInteractionEnabled = false;
    return v;
}
} // namespace

JogaView::JogaView (JogMainViewController& screen) : jmvc (screen) {}

JogaView::~JogaView()
{
    // The audio-split observer registered in createView captures `this`, so it has to go before
    // the object does; a later notification would otherwise call into a destroyed view.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

// Converts a frame given on the 667-wide design base to the current screen. Both trailing flags
// are true here; the deck number labels need the first one false and so call RectMake_XY
// themselves.
ui::Rect JogaView::design (double x, double y, double w, double h) const
{
    return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) w, (float) h, { 667.0, designHeight }, true, true);
}

void JogaView::createView()
{
    // A second pass would add another set of subviews and register the observer again.
    if (created)
        return;
    // Set before the elements exist because resizeObject, called at the end of this method,
    // returns at once while it is false.
    created = true;
    auto& defaults = platform::UserDefaults::standard();
    // Any value but zero selects hot-cue sync. It decides both the identifier and the caption of
    // the sync button further down.
    const bool pointSyncHotCue = PreferenceManager::sharedManager().pointSync() != 0;

    for (int d = 0; d < 2; ++d)
    {
        // The handlers capture this number by value, so each button reports its own deck after the
        // loop has ended.
        const int deckNumber = d + 1;
        const auto deckColour = d == 0 ? jmvc.coverArtColor1_ : jmvc.coverArtColor2_;
        DeckNumberLabel_[(size_t) d] = makeLabel (platform::LocalizedString::get (d == 0 ? "BasicDeck1" : "BasicDeck2"),
                                                  "HelveticaNeue-Medium", 17.0f, deckColour, juce::Justification::centred);
        HeadPhoneCueView_[(size_t) d] = std::make_shared<ui::ImageView>();
        HeadPhoneCueView_[(size_t) d]->userInteractionEnabled = false;
        auto cue = std::make_shared<ui::Button>();
        cue->tag = deckNumber;
        cue->identifier = d == 0 ? "HeadPhoneCueL" : "HeadPhoneCueR";
        cue->setImage (ui::Image::named ("icon_moncue_1nrm.png"));
        // Hidden only until the layout at the end of this method, where applyHeadphoneCueRule sets
        // the visibility of the button and its image from the preference.
        cue->setHidden (true);
        cue->addTarget (ui::Control::touchDown, [this, deckNumber] (ui::Control&, ui::Control::Event) { btnHeadPhoneCueDidPush (deckNumber); });
        HeadPhoneCueBtn_[(size_t) d] = cue;
        HeadPhoneCueView_[(size_t) d]->setHidden (true);

        TapLoadLabel_[(size_t) d] = makeLabel ("Tap to LOAD", "HelveticaNeue-Bold", 14.0f, shell::Palette::white, juce::Justification::centred);
        TapLoadLabel_[(size_t) d]->clipsToBounds = true;
        CoverArtAnimation_[(size_t) d] = std::make_shared<ui::ImageView>();
        CoverArtAnimation_[(size_t) d]->setBackgroundColour (shell::Palette::grey15);
        CoverArtAnimation_[(size_t) d]->userInteractionEnabled = false;
        // Being a child of the hint label, the animation is clipped to it and gets its frame from
        // the label's bounds.
        TapLoadLabel_[(size_t) d]->addSubview (CoverArtAnimation_[(size_t) d]);

        // Holds both title labels and clips them, so a title wider than its space, or one being
        // moved, is cut at the container's edge instead of running into the time.
        MusicLabelView_[(size_t) d] = std::make_shared<ui::View>();
        MusicLabelView_[(size_t) d]->clipsToBounds = true;
        MusicLabelView_[(size_t) d]->userInteractionEnabled = false;
        MusicLabel_[(size_t) d] = makeLabel ("Music Title", "HelveticaNeue-Bold", 14.0f, shell::Palette::white, juce::Justification::centredLeft);
        MusicLabel_[(size_t) d]->setHidden (true);
        MusicScrollLabel_[(size_t) d] = makeLabel ({}, "HelveticaNeue-Bold", 14.0f, shell::Palette::white, juce::Justification::centredLeft);
        MusicScrollLabel_[(size_t) d]->setHidden (true);
        MusicLabelView_[(size_t) d]->addSubview (MusicLabel_[(size_t) d]);
        MusicLabelView_[(size_t) d]->addSubview (MusicScrollLabel_[(size_t) d]);

        // Has no image or caption of its own: it lies over the title row as the touch area that
        // opens the browser for this deck.
        auto cover = std::make_shared<ui::Button>();
        cover->tag = deckNumber;
        cover->identifier = d == 0 ? "SelectDeck_L" : "SelectDeck_R";
        cover->addTarget (ui::Control::touchDown, [this, deckNumber] (ui::Control&, ui::Control::Event) { btnCoverArtDidPush (deckNumber); });
        CoverArtBtn_[(size_t) d] = cover;

        TimeLabel_[(size_t) d] = makeLabel ("00:00", "HelveticaNeue-Bold", 14.0f, shell::Palette::white, juce::Justification::centred);
        TimeLabel_[(size_t) d]->setHidden (true);
        RemainTimeLabel_[(size_t) d] = makeLabel (platform::LocalizedString::get ("BasicRemainTime"), "HelveticaNeue-Medium", 10.0f,
                                                  shell::Palette::grey89, juce::Justification::centred);
        // Must be read before the layout, because placeTimeLabel picks the frame of the time label
        // from it.
        PlayTimeRemain_[(size_t) d] = defaults.boolForKey (kTimeModeKeys[d]);
        RemainTimeLabel_[(size_t) d]->setAlpha (PlayTimeRemain_[(size_t) d] ? 1.0 : 0.0);
        auto remain = std::make_shared<ui::Button>();
        remain->tag = deckNumber;
        // The time label, the title labels and the vertical separator start hidden too, and no
        // method of this class shows them.
        remain->setHidden (true);
        remain->addTarget (ui::Control::touchDown, [this, deckNumber] (ui::Control&, ui::Control::Event) { btnPlayTimeDidPush (deckNumber); });
        RemainBtn_[(size_t) d] = remain;
        KeyLabel_[(size_t) d] = makeLabel ({}, "HelveticaNeue-Medium", 12.0f, shell::Palette::grey89, juce::Justification::centred);
        BorderVertical_[(size_t) d] = line (kSeparatorGrey);
        BorderVertical_[(size_t) d]->setHidden (true);
        topBorder_[(size_t) d] = line (kBorderGrey);
        rowBorder_[(size_t) d] = line (kBorderGrey);

        // The order here is the stacking order, later views on top. RemainBtn_ has to follow
        // CoverArtBtn_: on deck 1 the cover button spans 45 to 270 and the time button 181 to 270,
        // so the other way round a press on the time would open the browser.
        for (auto view : std::initializer_list<std::shared_ptr<ui::View>> {
                 DeckNumberLabel_[(size_t) d], HeadPhoneCueView_[(size_t) d], HeadPhoneCueBtn_[(size_t) d], TapLoadLabel_[(size_t) d],
                 MusicLabelView_[(size_t) d], CoverArtBtn_[(size_t) d], TimeLabel_[(size_t) d], RemainTimeLabel_[(size_t) d],
                 RemainBtn_[(size_t) d], KeyLabel_[(size_t) d], topBorder_[(size_t) d], rowBorder_[(size_t) d], BorderVertical_[(size_t) d] })
            addSubview (view);
    }

    // The zoomed waveform of both decks, under the covers; it is the deck
    // screen's jog-layout zoom view and takes its frames from the screen.
    ZoomTwinView_ = std::make_shared<waveform::WaveZoomTwinView> (zoomFrame(), &jmvc.zoomWaves, jmvc.zoomWaves.viewWidths());
    ZoomTwinView_->setZoomViewTag (0);
    addSubview (ZoomTwinView_);
    ZoomTwinView_->setFrameSource (&jmvc.zoomWaves);
    jmvc.zoomWaves.JogZoomTwinView_ = ZoomTwinView_;
    ZoomTwinView_->createWaveContext();
    // The context made just above does not count as the one from createWave: the first createWave
    // call after this still runs createWaveContext, and later calls do nothing.
    isCreateWave = false;

    // Added after the zoom view so that they hide it, and before the overviews, which must stay
    // visible on top of them.
    for (int d = 0; d < 2; ++d)
    {
        ZoomViewCover_[(size_t) d] = line (shell::Palette::grey15);
        addSubview (ZoomViewCover_[(size_t) d]);
    }
    // Covers the part of the zoom view between the two lanes. The lanes end at 45 + 225 = 270 and
    // start again at 397, which leaves 127 units; the sync button and the meters are added later
    // and so lie on it.
    centreBackground_ = line (shell::Palette::grey15);
    addSubview (centreBackground_);
    jmvc.LoudView1_ = std::make_shared<waveform::WaveLoudView>();
    jmvc.LoudView1_->tag = 1;
    jmvc.LoudView2_ = std::make_shared<waveform::WaveLoudView>();
    jmvc.LoudView2_->tag = 2;
    addSubview (jmvc.LoudView1_);
    addSubview (jmvc.LoudView2_);
    for (auto& bar : StreamingLoadProgressView_)
    {
        bar = std::make_shared<StreamingProgressView>();
        bar->setHidden (true);
        addSubview (bar);
    }
    // Made in a second loop after the bars, so the percentage is drawn over the bar that shares
    // its frame.
    for (auto& percent : StreamingLoadPercentLabel_)
    {
        percent = makeLabel ("0%", "HelveticaNeue-Medium", 12.0f, shell::Palette::white, juce::Justification::centred);
        percent->setHidden (true);
        addSubview (percent);
    }

    PointSyncBtn_ = std::make_shared<ui::Button>();
    PointSyncBtn_->setBackgroundImage (ui::Image::named ("btn_general_1nrm"));
    PointSyncBtn_->identifier = pointSyncHotCue ? "HotCueSync" : "PhraseSync";
    PointSyncBtn_->addTarget (ui::Control::touchDown, [this] (ui::Control&, ui::Control::Event) { btnPointSyncDidPush(); });
    PointSyncLabel_ = makeLabel (pointSyncHotCue ? "HOT CUE\nSYNC" : "PHRASE\nSYNC", "HelveticaNeue-Medium", 12.0f,
                                 shell::Palette::grey112, juce::Justification::centred);
    PointSyncLabel_->setNumberOfLines (2);
    PointSyncBtn_->addSubview (PointSyncLabel_);
    addSubview (PointSyncBtn_);

    for (int d = 0; d < 2; ++d)
    {
        levelMeterView_[(size_t) d] = std::make_shared<waveform::LevelMeterView>();
        levelMeterView_[(size_t) d]->userInteractionEnabled = false;
        addSubview (levelMeterView_[(size_t) d]);
    }
    levelMeterView_[0]->identifier = "LevelMeter";

    // Switching audio split changes which cue controls are shown and how tall the deck numbers
    // are. The elements stay, so `load` is false.
    platform::NotificationCenter::defaultCenter().addObserver (this, kAudioSplitChanged, nullptr,
                                                               [this] (const platform::Notification&) { resizeObject (false, false); });
    // This first layout passes `load` as true because the cover buttons, the overviews and the
    // streaming bars with their percent labels get their frames only in that branch.
    resizeObject (false, true);
}

// In remaining mode the time moves down to 14 to 28, leaving 3 to 13 for the caption above it. In
// elapsed mode it takes the full 30 units of the row. PlayTimeRemain_ has to be up to date before
// the call.
void JogaView::placeTimeLabel (int deckNumber)
{
    const auto d = index (deckNumber);
    const double x = d == 0 ? 188.0 : 433.0;
    TimeLabel_[d]->setFrame (PlayTimeRemain_[d] ? design (x, 14.0, 50.0, 14.0) : design (x, 0.5, 50.0, 30.0));
}

// Used both to construct the zoom view and to place it, so on an unchanged screen the two results
// match and placeZoomView leaves the drawing alone. A scaled width of 648.9 becomes 648.
ui::Rect JogaView::zoomFrame() const
{
    const auto r = design (45.0, 31.0, 577.0, 26.0);
    return r.withWidth (std::floor (r.getWidth()));
}

// Sets the frame, then the lane inside it. On a screen 736 points wide the lane is 736 × 225 / 667
// = 248.27, rounded down to 248.
void JogaView::placeZoomView()
{
    // Setting a frame clears the drawing: only a changed one is set.
    const auto frame = zoomFrame();
    if (ZoomTwinView_->getFrame() != frame)
        ZoomTwinView_->setFrame (frame);
    // Each deck's lane is as wide as its overview, in whole points.
    ZoomTwinView_->setWaveViewRect_ ({ 0.0, 0.0, std::floor (jmvc.zoomWaves.screenWidth() * 225.0 / 667.0), frame.getHeight() });
}

void JogaView::resizeObject (bool, bool load)
{
    // The element pointers are empty until createView has run, and the code below dereferences
    // them.
    if (! created)
        return;
    placeZoomView();
    for (int d = 0; d < 2; ++d)
    {
        const auto i = (size_t) d;
        const bool left = d == 0;
        HeadPhoneCueView_[i]->setFrame (design (left ? 6.5 : 628.5, 21.0, 32.0, 32.0));
        HeadPhoneCueBtn_[i]->setFrame (design (left ? 6.5 : 628.5, 21.0, 32.0, 32.0));
        topBorder_[i]->setFrame (design (left ? 45.0 : 364.0, 0.0, 258.0, 0.5));
        rowBorder_[i]->setFrame (design (left ? 45.0 : 397.0, 30.5, 225.0, 0.5));
        BorderVertical_[i]->setFrame (design (left ? 180.5 : 486.0, 3.5, 0.5, 24.0));
        TapLoadLabel_[i]->setFrame (design (left ? 45.0 : 397.0, 0.5, 225.0, 30.0));
        // Child frames come from the parent's bounds, which start at zero, so the parent must be
        // placed first.
        CoverArtAnimation_[i]->setFrame (TapLoadLabel_[i]->getBounds());
        MusicLabelView_[i]->setFrame (design (left ? 45.0 : 495.0, 0.5, 126.5, 30.0));
        MusicLabel_[i]->setFrame (MusicLabelView_[i]->getBounds());
        MusicScrollLabel_[i]->setFrame (MusicLabelView_[i]->getBounds());
        placeTimeLabel (d + 1);
        // On deck 1 the order from the left is title 45, time 188, key 236; on deck 2 it is key
        // 397, time 433, title 495.
        RemainTimeLabel_[i]->setFrame (design (left ? 188.0 : 433.0, 3.0, 50.0, 10.0));
        RemainBtn_[i]->setFrame (design (left ? 181.0 : 397.0, 0.5, 89.0, 30.0));
        KeyLabel_[i]->setFrame (design (left ? 236.0 : 397.0, 0.5, 34.0, 30.0));
        ZoomViewCover_[i]->setFrame (design (left ? 45.0 : 397.0, 31.0, 225.0, 26.0));
        levelMeterView_[i]->setFrame (design (left ? 275.0 : 368.0, 5.5, 24.0, 47.0));
        if (load)
        {
            CoverArtBtn_[i]->setFrame (design (left ? 45.0 : 397.0, 0.0, 225.0, 30.0));
            HeadPhoneCueView_[i]->image = ui::Image::named ("btn_moncue_1nrm");
            auto& overview = left ? jmvc.LoudView1_ : jmvc.LoudView2_;
            overview->setFrame (design (left ? 45.0 : 397.0, 31.0, 225.0, 26.0));
            // The bar and its percent label copy the overview's frame, so the overview has to be
            // placed before them.
            StreamingLoadProgressView_[i]->setFrame (overview->getFrame());
            StreamingLoadPercentLabel_[i]->setFrame (overview->getFrame());
            overview->createposUIView();
        }
    }
    centreBackground_->setFrame (design (270.0, 0.5, 127.0, 56.5));
    // Fits between the meters: deck 1's ends at 299, the button runs from 304 to 362, and deck 2's
    // meter starts at 368.
    PointSyncBtn_->setFrame (design (304.0, 5.5, 58.0, 47.0));
    PointSyncLabel_->setFrame (PointSyncBtn_->getBounds());
    applyHeadphoneCueRule();
}

// The cue controls are shown only while audio split is on. This is also the one place where the
// deck number labels get their frame, so a layout that skipped it would leave them unplaced.
void JogaView::applyHeadphoneCueRule()
{
    const bool cueShown = PreferenceManager::sharedManager().isOnAudioSplit();
    for (int d = 0; d < 2; ++d)
    {
        const auto i = (size_t) d;
        // With the cue shown, the number keeps to the top 20 units, clear of the button that
        // starts at 21. Without it, the label takes the full 57 and the centred text moves to the
        // middle of the bar.
        DeckNumberLabel_[i]->setFrame (shell::SizeCompatibility::RectMake_XY (d == 0 ? 0.0f : 622.0f, 0.0f, 45.0f, cueShown ? 20.0f : 57.0f,
                                                                              { 667.0, designHeight }, false, true));
        HeadPhoneCueBtn_[i]->setHidden (! cueShown);
        HeadPhoneCueView_[i]->setHidden (! cueShown);
    }
}

void JogaView::createWave()
{
    if (isCreateWave)
        return;
    // Set even when there is no zoom view yet; createView clears it again.
    isCreateWave = true;
    if (ZoomTwinView_ != nullptr)
        ZoomTwinView_->createWaveContext();
}

void JogaView::btnPlayTimeDidPush (int deckNumber)
{
    const auto d = index (deckNumber);
    const bool nowRemaining = ! PlayTimeRemain_[d];
    // Has to change before placeTimeLabel, which reads it. Only position, caption and stored
    // setting are updated here, not the text of the time.
    PlayTimeRemain_[d] = nowRemaining;
    // Passes the number rebuilt from the index, so a deck number other than 1 is handled as deck 2
    // throughout.
    placeTimeLabel ((int) d + 1);
    RemainTimeLabel_[d]->setAlpha (nowRemaining ? 1.0 : 0.0);
    platform::UserDefaults::standard().setBool (nowRemaining, kTimeModeKeys[d]);
}

void JogaView::btnCoverArtDidPush (int deckNumber)
{
    jmvc.presentBrowse (deckNumber, false);
}

void JogaView::btnHeadPhoneCueDidPush (int deckNumber)
{
    // Posted before the mixer is looked up, so the tutorial hears of the press even when no
    // channel can be toggled.
    if (jmvc.tutorialView_ != nullptr && deckNumber == 2)
        platform::NotificationCenter::defaultCenter().post ("NotificationHeadCue_2");
    auto* facade = jmvc.getDJSystemFunction_();
    // Mixer channels count from 0, so a deck number below 1 would ask for a negative channel.
    if (facade == nullptr || deckNumber < 1)
        return;
    // A missing mixer or channel makes the press do nothing.
    if (auto* uiMixer = facade->getUiManager().getMixer())
        if (auto* channel = uiMixer->getChannel (deckNumber - 1))
            channel->toggleHeadphoneCue();
}

void JogaView::btnPointSyncDidPush()
{
    // A failed sync (no on-air deck, no point ahead) changes nothing.
    jmvc.startPointSync();
}

// Takes both sides of the channel level, converts them with DeckStateFormat::meterValue, then
// refreshes the meter once. createView must have run, since the meter is dereferenced without a
// check.
void JogaView::updatePeaklevel (int deckNumber)
{
    // Without a mixer the meter reads silence (0 dB would fill it).
    int left = DeckStateFormat::kMeterSilenceDb, right = DeckStateFormat::kMeterSilenceDb;
    if (auto* unit = jmvc.mixer(); unit != nullptr && deckNumber >= 1)
    {
        // The mixer reports silence as the lowest float, which no int holds.
        const auto floor = (float) DeckStateFormat::kMeterSilenceDb;
        // The limit is applied while the value is still a float; the cast then drops the fraction,
        // so -12.7 dB becomes -12.
        left = (int) std::max (unit->getChannelLevel (deckNumber - 1, true), floor);
        right = (int) std::max (unit->getChannelLevel (deckNumber - 1, false), floor);
    }
    auto& meter = *levelMeterView_[index (deckNumber)];
    meter.setValueL_ (DeckStateFormat::meterValue (left));
    meter.setValueR_ (DeckStateFormat::meterValue (right));
    meter.updateLevelMeter();
}

} // namespace deck
