/*
 * Runs one deck's sampler panel: it shows the pads, sends samples, presses and volume to the
 * shared UI sampler, and handles editing and changing the pack. createView must come first, since
 * it builds the controls, loads the deck's pack and only then registers for notifications. A pack
 * change travels in a loop: samplerPackChange stores the position and posts, and
 * updatePerformanceSamplerPack answers by reading that position and reloading the pads. The shown
 * title is also the key by which the pads are compared with their pack, so title, stored position
 * and pads have to move together.
 */
#include "PerformanceSamplerView.h"

#include "DeckButton_Common.h"
#include "DeckButton_PerfAndCtrl.h"
#include "JogFennickcView.h"
#include "JogMainViewController.h"
#include "PerformanceLevelBar.h"
#include "PerformancePopupSamplerTableViewController.h"
#include "SamplerPackDef.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/shell/Texts.h"
#include "Source/screens/shell/TrackingManager.h"
#include "Source/waveform/render/ImageMask.h"

namespace deck
{

namespace
{
const juce::Colour kGrey (200, 200, 200), kDimText (112, 112, 112), kEditText (103, 92, 255);

// Gives null while the deck screen has no system function object. Callers fetch the sampler anew
// for each use and skip the engine call on null, while the panel's own display still updates.
djplay::UiSampler* screenSampler (JogMainViewController& screen)
{
    auto* facade = screen.getDJSystemFunction_();
    return facade != nullptr ? facade->getUiManager().getSampler() : nullptr;
}

std::shared_ptr<ui::Label> makeLabel (const juce::String& text, juce::Colour colour)
{
    auto label = std::make_shared<ui::Label>();
    label->setText (text);
    label->setTextColour (colour);
    label->setJustification (juce::Justification::centred);
    // Labels lie over buttons: the pack title has the same frame as the pull-down and is added
    // after it. With interaction off, the label leaves the touch to the button.
    label->userInteractionEnabled = false;
    return label;
}

juce::Font fontOf (const char* name, float size)
{
    // If no scaled font is available, the default typeface at the unscaled size is used, so
    // callers always get a usable font.
    return shell::SizeCompatibility::FontSize (name, size).value_or (juce::Font (size));
}
} // namespace

PerformanceSamplerView::~PerformanceSamplerView()
{
    // The observer callbacks capture this object, so they must be gone before it is.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

void PerformanceSamplerView::createView (int deckCode)
{
    Deck_ = deckCode > 1 ? 2 : 1;
    // This position is provisional: it comes straight from the record and is checked against the
    // rebuilt pack list further down.
    SelectSampler_ = SamplerPackDef::deckPosition (Deck_);

    SamplerPackBtn_ = std::make_shared<ui::Button>();
    // The pull-down stays hidden outside edit mode. Entering edit mode reveals it and
    // showNormalLook hides it again.
    SamplerPackBtn_->setHidden (true);
    SamplerPackBtn_->addTarget (ui::Control::touchDown, [this] (ui::Control&, ui::Control::Event) { btnPullDownDidPush(); });
    SamplerPadView::addPressedLook (jmvc, *SamplerPackBtn_);
    SamplerPackSelectArrowView_ = std::make_shared<ui::ImageView>();
    SamplerPackSelectArrowView_->image = ui::Image::named ("icon_selectarrow_down10_bk");
    SamplerPackSelectArrowView_->userInteractionEnabled = false;
    SamplerPackBtn_->addSubview (SamplerPackSelectArrowView_);
    addSubview (SamplerPackBtn_);

    SamplerTitle_ = makeLabel ({}, kGrey);
    addSubview (SamplerTitle_);

    // The edit button's picture is a separate view, added before the button so that it lies
    // beneath it. Both get the same frame in resizeObject, and the picture is swapped to show edit
    // mode.
    EditView_ = std::make_shared<ui::ImageView>();
    EditView_->userInteractionEnabled = false;
    addSubview (EditView_);
    EditBtn_ = std::make_shared<ui::Button>();
    EditBtn_->identifier = "SamplerEdit";
    EditBtn_->addTarget (ui::Control::touchDown, [this] (ui::Control& c, ui::Control::Event) { btnDidEditPush (&c); });
    SamplerPadView::addPressedLook (jmvc, *EditBtn_);
    EditLabel_ = makeLabel (shell::Texts::get ("PadFXPnlEdit"), kDimText);
    EditBtn_->addSubview (EditLabel_);
    addSubview (EditBtn_);

    CloseBtn_ = std::make_shared<ui::Button>();
    CloseBtn_->setBackgroundImage (ui::Image::named ("btn_general_pfm_1nrm"));
    CloseBtn_->tag = Deck_;
    CloseBtn_->addTarget (ui::Control::touchDown, [this] (ui::Control&, ui::Control::Event) {
        // Passes a deck code and not the deck number: deck 1 gives 1 and deck 2 gives 3, which fit
        // the code ranges createView turns back into 1 and 2.
        if (jmvc.DeckBtnPerfAndCtrl != nullptr)
            jmvc.DeckBtnPerfAndCtrl->performanceHidden (Deck_ == 1 ? 1 : 3);
    });
    SamplerPadView::addPressedLook (jmvc, *CloseBtn_);
    CloseLabel_ = makeLabel ("CLOSE", kDimText);
    CloseBtn_->addSubview (CloseLabel_);
    CloseView_ = std::make_shared<ui::ImageView>();
    CloseView_->image = ui::Image::named ("icon_close");
    CloseView_->userInteractionEnabled = false;
    CloseBtn_->addSubview (CloseView_);
    addSubview (CloseBtn_);

    DeckLbl_ = makeLabel (juce::String (Deck_), Deck_ == 1 ? shell::Palette::deck1 : shell::Palette::deck2);
    addSubview (DeckLbl_);

    SamplerVolumeLabel_ = makeLabel (shell::Texts::get ("SamplerPnlVolume"), kGrey);
    addSubview (SamplerVolumeLabel_);
    VolumeView_ = PerformanceLevelBar::makeBase (*this);
    VolumeChangeView_ = PerformanceLevelBar::makeFill (*this);

    // The stored volume reaches the engine too, so the sampler plays at the
    // level the slider shows from the start.
    const float stored = platform::UserDefaults::standard().floatForKey ("DECK_SAMPLERVOLUME");
    volume = PerformanceLevelBar::makeSlider ("SamplerSlider", stored);
    volume->addTarget (ui::Control::valueChanged, [this] (ui::Control& c, ui::Control::Event) { sliderOperation (static_cast<ui::Slider&> (c)); });
    addSubview (volume);
    if (auto* sampler = screenSampler (jmvc))
        sampler->setVolume (samplerLevel (volume->getValue()));

    // Pads are appended in index order, so pads[i] is the pad with index i. The press, state and
    // notification handlers all index the vector on that basis. The identifiers count from 1
    // instead.
    for (int i = 0; i < SamplerPadView::kPadCount; ++i)
    {
        auto pad = std::make_shared<SamplerPadView> (jmvc, i);
        pad->delegate = this;
        pad->createView();
        pad->identifier = "Sampler_" + juce::String (i + 1);
        addSubview (pad);
        pads.push_back (pad);
    }
    // Comes after the loop because it lays out the pads as well as the controls above.
    resizeObject (true);

    rebuildPackLists (true);
    // A stored position past the list, or a saved pack without a record,
    // falls back to the first pack.
    if (SelectSampler_ < 0 || SelectSampler_ >= SamplerPackArray_.size()
        || ! SamplerPackDef::packSamples (SamplerPackArray_[SelectSampler_]).has_value())
    {
        SelectSampler_ = 0;
        SamplerPackDef::setDeckPosition (Deck_, 0);
    }
    showTitle (SamplerPackArray_[SelectSampler_]);
    loadPads (SamplerPackDef::packSamples (SamplerPackArray_[SelectSampler_]));
    vqxfrm::LogSink::write (("Deck screen: deck " + juce::String (Deck_) + "'s sampler shows " + SamplerTitle_->getText() + ": "
                             + padNames().joinIntoString (", "))
                                .toStdString());

    // The first two names are shared by both decks, so their handlers compare the deck number in
    // the notification. The pack notification carries the deck number in its name and needs no
    // such test.
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (this, "UpdateSampler", nullptr, [this] (const platform::Notification& n) { notificationSamplerInfo (n); });
    centre.addObserver (this, "UpdateSampler2", nullptr, [this] (const platform::Notification& n) { notificationSamplerInfo2 (n); });
    centre.addObserver (this, "updatePerformanceSamplerPack" + juce::String (Deck_), nullptr,
                        [this] (const platform::Notification& n) { updatePerformanceSamplerPack (n); });
}

void PerformanceSamplerView::resizeObject (bool styleBase)
{
    // The slider is made after the labels, buttons and bar views used below, so a null one means
    // the panel is not built yet and there is nothing to lay out.
    if (volume == nullptr)
        return;
    const bool wide = jmvc.DisplayMode_ == 1;
    const ui::Size base { wide ? 482.0 : 240.0, 213.0 };
    // Coordinates are written on the base size and scaled from there; parts inside a button use
    // that button's own base size instead.
    const auto rect = [&base] (float x, float y, float w, float h) {
        return shell::SizeCompatibility::RectMake_XY (x, y, w, h, base, true, true);
    };
    DeckLbl_->setFrame (wide ? rect (0.0f, 15.0f, 37.5f, 22.0f) : rect (1.5f, 2.5f, 46.0f, 46.0f));
    DeckLbl_->setFont (fontOf ("HelveticaNeue-Bold", 17.0f));

    const auto packRect = wide ? rect (73.5f, 9.5f, 327.0f, 32.0f) : rect (9.5f, 49.5f, 221.0f, 20.0f);
    SamplerPackBtn_->setFrame (packRect);
    SamplerTitle_->setFrame (packRect);
    SamplerTitle_->setFont (fontOf ("HelveticaNeue-Medium", wide ? 12.0f : 10.0f));
    const ui::Size packBase { wide ? 327.0 : 221.0, wide ? 32.0 : 20.0 };
    SamplerPackSelectArrowView_->setFrame (wide ? shell::SizeCompatibility::RectMake_XY (307.0f, 11.5f, 12.0f, 12.0f, packBase, true, true)
                                                : shell::SizeCompatibility::RectMake_XY (200.5f, 6.5f, 10.0f, 10.0f, packBase, true, true));

    CloseBtn_->setFrame (wide ? rect (410.5f, 9.5f, 62.0f, 32.0f) : rect (168.5f, 9.5f, 62.0f, 32.0f));
    const ui::Size buttonBase { 62.0, 32.0 };
    CloseLabel_->setFrame (shell::SizeCompatibility::RectMake_XY (0.0f, 0.0f, 42.0f, 32.0f, buttonBase, true, true));
    CloseLabel_->setFont (fontOf ("HelveticaNeue-Medium", 10.0f));
    CloseView_->setFrame (shell::SizeCompatibility::RectMake_XY (43.5f, 9.0f, 14.0f, 14.0f, buttonBase, false, true));
    const auto editRect = wide ? rect (410.5f, 171.5f, 62.0f, 32.0f) : rect (168.5f, 171.5f, 62.0f, 32.0f);
    EditBtn_->setFrame (editRect);
    EditView_->setFrame (editRect);
    EditLabel_->setFrame (shell::SizeCompatibility::RectMake_XY (0.0f, 0.0f, 62.0f, 32.0f, buttonBase, true, true));
    EditLabel_->setFont (fontOf ("HelveticaNeue-Medium", 10.0f));

    SamplerVolumeLabel_->setFrame (wide ? rect (35.5f, 21.5f, 28.0f, 10.0f) : rect (118.5f, 182.0f, 28.0f, 11.0f));
    SamplerVolumeLabel_->setFont (fontOf ("HelveticaNeue-Medium", 10.0f));
    VolumeView_->setFrame (wide ? rect (48.0f, 57.0f, 3.0f, 136.0f) : rect (18.0f, 186.0f, 93.0f, 3.0f));
    if (wide)
    {
        PerformanceLevelBar::placeTurned (*volume, rect (39.5f, 47.0f, 20.0f, 156.0f));
    }
    else
    {
        // A turn left over from the wide layout is cleared before the frame is set, so that the
        // frame describes an upright slider.
        volume->setTransform ({});
        volume->setFrame (rect (8.0f, 177.5f, 113.0f, 20.0f));
    }
    for (auto& pad : pads)
    {
        // The index splits into a column and one of two rows. Pad index 5 gives column 1 in the
        // lower row, so in the wide layout it sits at x = 73.5 + 83 = 156.5 and y = 127.5.
        const int i = pad->getPadIndex(), k = i % 4;
        const bool top = i < 4;
        pad->resizeObject (wide ? rect (73.5f + 83.0f * (float) k, top ? 46.5f : 127.5f, 78.0f, 76.0f)
                                : rect (9.5f + 56.0f * (float) k, top ? 72.5f : 119.5f, 53.0f, 44.0f));
    }
    waveform::ImageMask::textGradation (SamplerTitle_.get());

    const auto& geometry = jmvc.geometry();
    // The radius grows with the screen: in the wide layout a main screen height of 375 gives 2 and
    // 750 gives 4. The other layout uses the width over 667 in the same way.
    VolumeChangeView_->cornerRadius = wide ? geometry.mainScreenHeight * 2.0 / 375.0 : geometry.mainScreenWidth * 2.0 / 667.0;
    // These parts do not depend on the layout. Passing true also puts the edit picture back to its
    // normal form, whatever isEditMode holds.
    if (styleBase)
    {
        SamplerPackBtn_->setBackgroundColour (SamplerPadView::offColor);
        SamplerPackBtn_->cornerRadius = 3.0;
        EditView_->image = ui::Image::named ("btn_general_pfm_1nrm");
        waveform::ImageMask::sliderBaseColor (*VolumeView_, geometry.screenSize.height);
    }
    // Comes last because the fill is worked out from the bar's frame, which has just been set, and
    // from the current layout.
    sliderColorMeter (volume.get(), *VolumeView_, *VolumeChangeView_, (float) volume->getValue());
}

void PerformanceSamplerView::samplerLoad (const juce::String& name, int deckIndex, int pad)
{
    if (auto* sampler = screenSampler (jmvc))
        sampler->loadSample (deckIndex, pad, SamplerPackDef::getSamplerFilePathInPack (name));
}

void PerformanceSamplerView::didOnSamplerIndex (int padIndex)
{
    // The press returns at once: a slot still loading starts when ready.
    const int slot = (Deck_ - 1) * SamplerPadView::kPadCount + padIndex;
    if (auto* sampler = screenSampler (jmvc); sampler != nullptr && slot >= 0 && slot < kSlotCount && sampler->getPad (slot) != nullptr)
        sampler->playWhenReady (slot);
    // The press is reported to the deck screen's panel handling even when there was no sampler or
    // pad to play.
    JogFennickcView::panelActed (jmvc, Deck_, 6);
}

void PerformanceSamplerView::didOnReplaceIndex (int padIndex)
{
    // The chooser is handed the name the pad shows now, which may already differ from the one in
    // the pack.
    if (padIndex >= 0 && padIndex < (int) pads.size())
        PerformancePopupSamplerTableViewController::present (jmvc, Deck_, padIndex, pads[(size_t) padIndex]->samplerName->getText());
}

void PerformanceSamplerView::samplerState (int buttonId, int state)
{
    // Ids 24 to 30 give indices 1 to 7, for example 26 gives 3. Id 23 and whatever lies outside
    // the range end at 0. The size test that follows covers a report arriving before the pads
    // exist.
    const int index = buttonId >= kFirstPadId + 1 && buttonId <= kFirstPadId + 7 ? buttonId - kFirstPadId : 0;
    if (index >= (int) pads.size())
        return;
    auto& pad = *pads[(size_t) index];
    // States other than 1 and 0 leave the pad's light as it is.
    if (state == 1)
    {
        pad.setLit (true);
        const auto name = pad.samplerName->getText();
        // Two packs are passed: the one found to hold this sample, and the one the deck shows.
        // After a pad has been replaced they can differ.
        gaSend (name, SamplerPackDef::getSamplerPackOfSelectSampler (name), SamplerTitle_->getText());
    }
    else if (state == 0)
    {
        pad.setLit (false);
    }
}

void PerformanceSamplerView::gaSend (const juce::String& sample, const juce::String& pack, const juce::String& selectPack)
{
    // A sample whose pack has no list, or whose list lacks it, is not counted.
    const auto list = SamplerPackDef::getSamplerListInPack (pack);
    if (! list.has_value() || ! list->contains (sample))
        return;
    // A pack that is not built in is reported under one common label, so the name the user gave it
    // is not sent.
    const auto label = SamplerPackDef::isBuiltInPack (selectPack) ? selectPack : juce::String ("User Pack");
    shell::TrackingManager::saveEventToAnalytics ("SAMPLER", SamplerPackDef::eventCode (sample), label, 0);
}

void PerformanceSamplerView::sliderOperation (ui::Slider& slider)
{
    // The engine takes the level from 0 to 1 while the notification below carries the raw slider
    // value. A slider at 0.5 sends 0.75 to the sampler and posts 0.5.
    if (auto* sampler = screenSampler (jmvc))
        sampler->setVolume (samplerLevel (slider.getValue()));
    // The deck screen stores the value and sets every volume slider and bar,
    // this one included.
    juce::NamedValueSet info;
    info.set ("value", (float) slider.getValue());
    info.set ("deck", Deck_);
    platform::NotificationCenter::defaultCenter().post ("SamplerVolumeSlider", this, info);
    JogFennickcView::panelActed (jmvc, Deck_, 6);
}

void PerformanceSamplerView::sliderColorMeter (ui::Slider*, const ui::View& base, ui::View& fill, float value)
{
    PerformanceLevelBar::sliderColorMeter (base, fill, value, jmvc.DisplayMode_ == 1);
}

juce::StringArray PerformanceSamplerView::padNames() const
{
    juce::StringArray names;
    for (const auto& pad : pads)
        names.add (pad->samplerName->getText());
    return names;
}

bool PerformanceSamplerView::padsMatchPack() const
{
    const auto names = SamplerPackDef::packSamples (SamplerTitle_->getText());
    // The comparison goes by position, so the same eight names in another order count as a change.
    // A title with no pack record also counts as one, which leads the callers to ask about saving.
    return names.has_value() && *names == padNames();
}

// Changes the look alone. isEditMode is not touched, so the caller must have cleared it already.
void PerformanceSamplerView::showNormalLook()
{
    EditView_->image = ui::Image::named ("btn_general_pfm_1nrm");
    EditView_->setNeedsDisplay();
    EditLabel_->setText (shell::Texts::get ("PadFXPnlEdit"));
    EditLabel_->setTextColour (kDimText);
    SamplerTitle_->setTextColour (kGrey);
    SamplerPackBtn_->setHidden (true);
    for (auto& pad : pads)
        pad->exitEditMode();
}

void PerformanceSamplerView::askToSave (std::function<void()> no, std::function<void()> yes)
{
    // The two actions run when the user answers, after this method has returned. Callers must
    // therefore put whatever depends on the answer into the actions and not after the call.
    auto alert = ui::AlertController::alert ({}, shell::Texts::get ("CautionWithoutSaveNew"));
    alert->addAction ({ shell::Texts::get ("CommonButtunNo"), ui::AlertController::ActionStyle::normal, std::move (no) });
    alert->addAction ({ shell::Texts::get ("CommonButtunYes"), ui::AlertController::ActionStyle::normal, std::move (yes) });
    jmvc.present (alert, true);
}

void PerformanceSamplerView::btnDidEditPush (ui::View* sender)
{
    // A null sender means the code itself is ending edit mode, so it is not reported as use of the
    // panel.
    if (sender != nullptr)
        JogFennickcView::panelActed (jmvc, Deck_, 6);
    const bool wasEditing = isEditMode;
    // The flag flips before the pads are compared, so while the question is open it already reads
    // false although the panel still looks editable.
    isEditMode = ! isEditMode;
    if (! wasEditing)
    {
        EditView_->image = ui::Image::named ("btn_general_pfm_2slc");
        EditView_->setNeedsDisplay();
        EditLabel_->setText (shell::Texts::get ("LoopPnlExit"));
        EditLabel_->setTextColour (kEditText);
        SamplerTitle_->setTextColour (juce::Colours::black);
        SamplerPackBtn_->setHidden (false);
        for (auto& pad : pads)
            pad->enterEditMode();
    }
    else if (sender == nullptr || padsMatchPack())
    {
        showNormalLook();
    }
    else
    {
        // "No" just finishes the exit, leaving the changed pads as they are. "Yes" sets the flag
        // back to true, because editing goes on until the pack pop-up reports a result through
        // samplerPackChange.
        askToSave ([this] { showNormalLook(); },
                   [this] {
                       isEditMode = true;
                       presentPackPopup (true);
                   });
    }
}

void PerformanceSamplerView::updateSampler()
{
    // The guard is needed because btnDidEditPush toggles: called outside edit mode, it would
    // switch editing on.
    if (isEditMode)
        btnDidEditPush (nullptr);
}

void PerformanceSamplerView::rebuildPackLists (bool catalogueToo)
{
    SamplerPackDef::rebuildPackLists (DefaultSamplerPackArray_, SaveSamplerPackArray_, SamplerPackArray_, catalogueToo);
}

void PerformanceSamplerView::btnPullDownDidPush()
{
    // The position and the lists are read afresh before the pop-up opens, so it does not start
    // from values kept since the last change.
    SelectSampler_ = SamplerPackDef::deckPosition (Deck_);
    rebuildPackLists (false);
    // The pop-up gets one of three values: none when the pads match or the user declines to save,
    // false when the user agrees to save here, and true when the save was chosen on leaving edit
    // mode.
    if (padsMatchPack())
        presentPackPopup (std::nullopt);
    else
        askToSave ([this] { presentPackPopup (std::nullopt); }, [this] { presentPackPopup (false); });
}

void PerformanceSamplerView::presentPackPopup (std::optional<bool> directSave)
{
    PerformancePopupSamplerPackTableViewController::present (jmvc, this, Deck_, padNames(), directSave);
}

void PerformanceSamplerView::showTitle (const juce::String& name)
{
    SamplerTitle_->setText (name);
    // The gradation is applied again after each change of text, as resizeObject does after
    // changing the frame and font.
    waveform::ImageMask::textGradation (SamplerTitle_.get());
}

void PerformanceSamplerView::loadPads (const std::optional<juce::StringArray>& names)
{
    for (int i = 0; i < (int) pads.size(); ++i)
    {
        // A list shorter than the pads yields empty strings for the rest, since a StringArray
        // returns one for an index past its end. Those pads go blank and their slots are emptied,
        // so no sample of the previous pack stays behind.
        const auto name = names.has_value() ? (*names)[i] : juce::String();
        pads[(size_t) i]->showName (name);
        samplerLoad (name, Deck_ - 1, i);
    }
}

void PerformanceSamplerView::notificationSamplerInfo (const platform::Notification& notification)
{
    // A notification without a deck number reads as 0 here, which matches neither deck, so it is
    // ignored.
    if ((int) notification.userInfo["deck"] != Deck_)
        return;
    const int p = (int) notification.userInfo["btn"];
    if (p < 0 || p >= (int) pads.size())
        return;
    const auto name = notification.userInfo["sampler"].toString();
    pads[(size_t) p]->showName (name);
    samplerLoad (name, Deck_ - 1, p);
    juce::NamedValueSet info;
    info.set ("sampler", name);
    info.set ("deck", Deck_);
    // The button number arrives counted from 0 and is passed on counted from 1: 3 changes pads[3]
    // and is posted as 4.
    info.set ("btn", p + 1);
    platform::NotificationCenter::defaultCenter().post ("updateSamplerBtn2", this, info);
}

void PerformanceSamplerView::notificationSamplerInfo2 (const platform::Notification& notification)
{
    // Unlike notificationSamplerInfo, this one changes just the name on the pad: it neither loads
    // the slot nor posts anything further.
    if ((int) notification.userInfo["deck"] != Deck_)
        return;
    const int p = (int) notification.userInfo["btn"];
    if (p >= 0 && p < (int) pads.size())
        pads[(size_t) p]->showName (notification.userInfo["sampler"].toString());
}

void PerformanceSamplerView::updatePerformanceSamplerPack (const platform::Notification& notification)
{
    const auto title = notification.userInfo["title"].toString();
    showTitle (title);
    // Read from the record and not from the notification, so whoever posts must have stored the
    // new position first, as samplerPackChange does.
    SelectSampler_ = SamplerPackDef::deckPosition (Deck_);
    // By position: a saved pack carrying a catalogue pack's name still
    // loads its own record.
    loadPads (SelectSampler_ < DefaultSamplerPackArray_.size() ? SamplerPackDef::getSamplerListInPack (title)
                                                                : SamplerPackDef::savedRecord (title));
    jmvc.samplerUpdate (Deck_);
}

void PerformanceSamplerView::samplerPackChange (const juce::String& name, int preOperation)
{
    showTitle (name);
    // The lists are rebuilt before the name is looked up, since a pack saved a moment ago is not
    // in the old ones.
    rebuildPackLists (true);
    // A name that is not found gives -1, which becomes 0, the first pack. Where the name occurs
    // twice, the earlier position is taken.
    SelectSampler_ = std::max (0, SamplerPackArray_.indexOf (name));
    SamplerPackDef::setDeckPosition (Deck_, SelectSampler_);
    // Relies on edit mode being on, because the call toggles it. The null sender skips the
    // comparison with the pack, so the user is not asked about saving again.
    if (preOperation == 1)
        btnDidEditPush (nullptr);
    juce::NamedValueSet info;
    info.set ("title", SamplerPackArray_[SelectSampler_]);
    info.set ("select", SelectSampler_);
    // Posted last, once the position is stored. This panel observes the name too, and its handler
    // is what loads the pads.
    platform::NotificationCenter::defaultCenter().post ("updatePerformanceSamplerPack" + juce::String (Deck_), this, info);
}

void PerformanceSamplerView::samplerPackDelete (int savedIndex)
{
    // The lists must reflect the deletion before the position is worked out from the shown title
    // and the deleted index. The title and pads are left alone here.
    rebuildPackLists (true);
    SelectSampler_ = SamplerPackDef::afterSavedPackDeleted (Deck_, SamplerTitle_->getText(), savedIndex);
}

} // namespace deck
