// The deck screen's smaller duties: the settings screens' changes (deck
// colours, jog pulse, waveform colour), the panels' trim and sampler-volume
// sliders, closing every side panel at once, and importing a file opened
// with the program.

#include "BpmEditView.h"
#include "CautionAlert.h"
#include "ControllerPagePanel.h"
#include "DeckButton_Various.h"
#include "DeckStateFormat.h"
#include "HorizontalWaveView.h"
#include "VerticalWaveView.h"
#include "JogMainViewController.h"
#include "JogaView.h"
#include "PerformanceEQView.h"
#include "PerformanceHeaderView.h"
#include "PerformanceHotCueView.h"
#include "PerformanceLoopView.h"
#include "PerformanceFxPadView.h"
#include "PerformanceFxXyView.h"
#include "PerformanceSamplerView.h"
#include "PerformanceTikoView.h"
#include "layouts/JogcView.h"

#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/ComLib/DB/main/TrackInfo.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_WaveZoom.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/AtomicFileWriter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/analysis/Files/AnalyzePath.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/waveform/render/ImageMask.h"
#include "Source/waveform/views/WaveLoudView.h"
#include "Source/waveform/views/WaveLoudWaveView.h"

namespace deck
{

namespace
{
// Shown both for a name that fails isImportableName and for a source that turns out to be a
// folder, a link, unreadable or without a positive duration.
constexpr int kCautionUnsupportedFile = 1011;
constexpr int kCautionFileAlreadyAdded = 1021;
// Typed as a 64-bit integer because the zoom-time fields and the stored setting take it that way;
// closeVariousPanel narrows it to int for applyZoom, which 4500 fits easily.
constexpr std::int64_t kResetHorizontalSpan = 4500;
// Kept in lower case and without the dot, because isImportableName lower-cases a file's extension
// before comparing. importExtensions hands out the same table, so an entry added here reaches
// both.
const char* const kImportExtensions[] = { "mp3", "mp4", "m4a", "flac", "fla", "aiff", "aif", "wav" };

// A name that can only be an entry of a folder: not empty, not "." or "..",
// no path separator and no control character.
bool isPlainFileName (const juce::String& name)
{
    // Both slash kinds are refused on every platform, so a name such as "a/b.mp3" or "a\b.mp3"
    // cannot point into another folder.
    if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf ("/\\"))
        return false;
    // Delete (0x7f) lies above the range below 0x20 and needs its own test; a space (0x20) and
    // accented letters pass.
    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}
} // namespace

// The callbacks capture this, so they must not run after the controller is gone; it is registered
// as the observer so that they can be removed together. The two slider callbacks pass the
// notification on because its userInfo carries the value, while the preference callbacks read the
// setting afresh.
void JogMainViewController::observePanelNotifications()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (this, "PreferenceNotificationCoverArtModeChanged", nullptr, [this] (const platform::Notification&) { coverArtOnOff(); });
    centre.addObserver (this, "PreferenceNotificationJogAnimationChanged", nullptr, [this] (const platform::Notification&) { jogAnimationOnOff(); });
    centre.addObserver (this, "PreferenceNotificationWaveColorChanged", nullptr, [this] (const platform::Notification&) { waveColorChange(); });
    centre.addObserver (this, "TrimVolumeSlider", nullptr, [this] (const platform::Notification& n) { trimVolumeSlider (n); });
    centre.addObserver (this, "SamplerVolumeSlider", nullptr, [this] (const platform::Notification& n) { samplerVolumeSlider (n); });
}

//==============================================================================
// Settings changes.

void JogMainViewController::coverArtOnOff()
{
    // Read once before the loop, so both decks are coloured under the same setting.
    const bool coverArtMode = PreferenceManager::sharedManager().isOnCoverArtMode();
    for (int d = 0; d < 2; ++d)
    {
        // Starts from the deck's default, which stays when the mode is off, no song is loaded, the
        // artwork is not valid or no dominant colour is found. Switching the mode off therefore
        // restores the defaults by the same path.
        auto colour = d == 0 ? defaultDeck1Colour : defaultDeck2Colour;
        const auto& song = pick (d, SongInfo1_, SongInfo2_);
        if (coverArtMode && song != nullptr && song->artworkImage.isValid())
            if (const auto dominant = waveform::ImageMask::dominantColorExtraction (ui::Image (song->artworkImage, 1.0)))
                colour = *dominant;
        // The jog rings and the crossfader's side of the deck; the fill of
        // the crossfader's other half shows this deck's colour.
        showDeckColour (d + 1, colour);
        if (auto* panel = centrePanel())
            if (auto& fill = d == 0 ? panel->CrossFaderChangeView2_ : panel->CrossFaderChangeView1_)
                fill->setBackgroundColour (colour);
        // Must be stored before the colorSetting calls below, because colorPerformancePanels takes
        // its colour from these two fields and not from an argument.
        pick (d, coverArtColor1_, coverArtColor2_) = colour;
    }
    // The information bar's deck numbers and the performance panels take
    // the colours here.
    colorSetting (1);
    colorSetting (2);
}

void JogMainViewController::jogAnimationOnOff()
{
    isJogAnimation_ = PreferenceManager::sharedManager().isOnJogAnimation();
}

// Swaps the first two settings and passes the others through: setting 0 gives mode 1, setting 1
// gives mode 0, and setting 2 stays 2. The zoomed waveforms' data and views must both be given the
// converted number, never the raw setting.
int JogMainViewController::zoomColorMode (int waveColorSetting)
{
    return waveColorSetting == 0 ? 1 : waveColorSetting == 1 ? 0 : waveColorSetting;
}

void JogMainViewController::waveColorChange()
{
    // The overview strips draw from the setting and repaint for it themselves.
    const int mode = zoomColorMode (PreferenceManager::sharedManager().waveColor());
    // Holds the zoom update while data and views change mode, then restarts it at the end. The
    // stop is passed over in display modes 1 and 2, or while a jog's touch flag is set or a deck
    // loops, so the changes below may also run with the update going on.
    stopZoomWaveUpdate();
    // The zoomed waveforms' data (the holder takes modes 0 and 1 only).
    for (int d = 0; d < 2; ++d)
        if (auto* deckPlayer = player (d))
            if (auto* holder = deckPlayer->getWaveZoom())
                holder->setColorMode (mode);
    // The views get the same converted mode as the data holders above, so that drawing and data
    // agree.
    for (auto* view : zoomViews())
        view->setZoomColor (mode);
    startZoomWaveUpdate();
}

//==============================================================================
// The panels' sliders.

void JogMainViewController::trimVolumeSlider (const platform::Notification& notification)
{
    const auto value = (float) (double) notification.userInfo["value"];
    // Any deck value other than 1 is taken as deck 2.
    const int deckNumber = (int) notification.userInfo["deck"] == 1 ? 1 : 2;
    // Stored before the panels are looked at, so the value is kept even when neither panel has
    // been made yet. The EQ panel and the compact panel each have a trim slider for the same deck,
    // and both are set here to stay in step.
    platform::UserDefaults::standard().setFloat (value, deckNumber == 1 ? "DECK1_TRIMKNOB" : "DECK2_TRIMKNOB");
    if (auto* eq = eqPanel (deckNumber); eq != nullptr && eq->TrimKnobSlider_ != nullptr)
    {
        eq->TrimKnobSlider_->setValue (value);
        eq->sliderColorMeter (eq->TrimKnobSlider_.get(), *eq->TrimKnobView_, *eq->TrimKnobChangeView_, value);
    }
    if (auto* tiko = tikoPanel (deckNumber); tiko != nullptr && tiko->TrimVolumeSlider_ != nullptr)
    {
        tiko->TrimVolumeSlider_->setValue (value);
        tiko->sliderColorMeter (tiko->TrimVolumeSlider_.get(), *tiko->TrimSliderView_, *tiko->TrimSliderChangeView_, value);
    }
}

// One sampler volume serves both decks: it is stored under a single key and copied to the sampler
// and compact panels of deck 1 and deck 2, up to four sliders. Panels that do not exist are passed
// over.
void JogMainViewController::samplerVolumeSlider (const platform::Notification& notification)
{
    const auto value = (float) (double) notification.userInfo["value"];
    platform::UserDefaults::standard().setFloat (value, "DECK_SAMPLERVOLUME");
    for (int deckNumber : { 1, 2 })
        if (auto* sampler = samplerPanel (deckNumber); sampler != nullptr && sampler->volume != nullptr)
        {
            sampler->volume->setValue (value);
            sampler->sliderColorMeter (sampler->volume.get(), *sampler->VolumeView_, *sampler->VolumeChangeView_, value);
        }
    for (int deckNumber : { 1, 2 })
        if (auto* tiko = tikoPanel (deckNumber); tiko != nullptr && tiko->VolumeSlider_ != nullptr)
        {
            tiko->VolumeSlider_->setValue (value);
            tiko->sliderColorMeter (tiko->VolumeSlider_.get(), *tiko->SliderView_, *tiko->SliderChangeView_, value);
        }
}

// Works out one deck's place from the display mode. Deck 1 spans 92.5 to 332.5 and deck 2 spans
// 334.5 to 574.5, leaving a gap of 2; the wide place of display mode 1 spans 92.5 to 574.5, so it
// covers both, and deckNumber has no effect there.
ui::Rect JogMainViewController::performancePanelPlace (int deckNumber) const
{
    // The panel header's place on the 667 × 375 design space: deck 1 left,
    // deck 2 right in the jog and vertical layouts; one wide place in the
    // horizontal layout. The panel fills it.
    const bool wide = DisplayMode_ == 1;
    return shell::SizeCompatibility::RectMake_SafeArea (wide || deckNumber == 1 ? 92.5f : 334.5f, 89.5f, wide ? 482.0f : 240.0f, 213.0f,
                                                        { 667.0, 375.0 });
}

// Builds the panels of both decks first and the headers in a second pass. The slot panels are made
// anew on each call, while an existing compact panel or header is kept.
void JogMainViewController::createPerformancePanels()
{
    const auto place = [this] (int deckNumber) { return performancePanelPlace (deckNumber); };
    PerformanceHeaderView::registerImages();
    for (int deckNumber : { 1, 2 })
    {
        auto& panels = deckNumber == 1 ? PerformancePanelArray1_ : PerformancePanelArray2_;
        // The slot numbers are a contract with the getters below, which index these arrays
        // directly: 0 is EQ, 1 hot cue, 2 loop, 4 effect XY, 5 effect pads and 6 sampler. Slots 3
        // and 7 stay null here. Assigning drops the array's hold on panels from an earlier call.
        panels.assign (8, nullptr);
        // The panels and headers take 0 for deck 1 and 2 for deck 2, not the deck number itself.
        const int code = deckNumber == 1 ? 0 : 2;
        const auto frame = place (deckNumber);
        // Each panel fills the deck's place and waits hidden in its slot.
        const auto made = [&] (auto panel, std::size_t slot) {
            // Only the size of the place is used. The panel starts at 0, 0 of the view that will
            // hold it, so the place's offset of 92.5 or 334.5 is not added a second time.
            panel->setFrame (frame.withZeroOrigin());
            panel->createView (code);
            panel->tag = -1;
            panels[slot] = panel;
            // Returned with its concrete type so that a call can be chained on it, as with
            // updatePadFx below; the slot holds it only through the array's element type.
            return panel;
        };
        made (std::make_shared<PerformanceEQView> (*this), 0);
        made (std::make_shared<PerformanceHotCueView> (*this), 1);
        made (std::make_shared<PerformanceLoopView> (*this), 2);
        made (std::make_shared<PerformanceFxXyView> (*this), 4);
        made (std::make_shared<PerformanceFxPadView> (*this), 5)->updatePadFx();
        made (std::make_shared<PerformanceSamplerView> (*this), 6);

        auto& compact = deckNumber == 1 ? PerformanceTikoView1_ : PerformanceTikoView2_;
        // Made only once per deck, outside the slot array, and fully transparent until something
        // raises its alpha.
        if (compact == nullptr)
        {
            auto tiko = std::make_shared<PerformanceTikoView> (*this);
            tiko->tag = deckNumber;
            tiko->setAlpha (0.0);
            // With connected device type 3 the compact panel is as tall as the ordinary panels and
            // ends at 89.5 + 213 = 302.5; with other types it reaches down to 89.5 + 246 = 335.5.
            // Its place is the wide one for both decks.
            const bool entry = ConnectDeviceType_ == 3;
            tiko->setFrame (shell::SizeCompatibility::RectMake_SafeArea (92.5f, 89.5f, 482.0f, entry ? 213.0f : 246.0f, { 667.0, 375.0 }));
            tiko->createView();
            compact = tiko;
        }
    }
    // The headers show the panels made above (and those made later in
    // their slots).
    for (int deckNumber : { 1, 2 })
    {
        auto& headers = deckNumber == 1 ? PerformanceViewArray1_ : PerformanceViewArray2_;
        // A header that already exists is left as it is, so its selected panel is not reset to the
        // stored one.
        if (! headers.empty() && headers.front() != nullptr)
            continue;
        auto header = std::make_shared<PerformanceHeaderView>();
        header->createView (*this, deckNumber == 1 ? 0 : 2, PerformanceHeaderView::storedPanel (deckNumber));
        headers = { header };
    }
}

// Returns a pointer that the slot array still owns, or null while the array is empty or the slot
// holds nothing. Callers must test it, and must not keep it across createPerformancePanels, which
// replaces the slots.
PerformanceEQView* JogMainViewController::eqPanel (int deckNumber) const
{
    const auto& panels = deckNumber == 1 ? PerformancePanelArray1_ : PerformancePanelArray2_;
    return panels.empty() ? nullptr : dynamic_cast<PerformanceEQView*> (panels[0].get());
}

// The size is checked against the slot before indexing, because the array is empty until
// createPerformancePanels fills it; the cast then gives null for an empty slot or another kind of
// panel.
PerformanceSamplerView* JogMainViewController::samplerPanel (int deckNumber) const
{
    const auto& panels = deckNumber == 1 ? PerformancePanelArray1_ : PerformancePanelArray2_;
    return panels.size() > 6 ? dynamic_cast<PerformanceSamplerView*> (panels[6].get()) : nullptr;
}

PerformanceHotCueView* JogMainViewController::hotCuePanel (int deckNumber) const
{
    const auto& panels = deckNumber == 1 ? PerformancePanelArray1_ : PerformancePanelArray2_;
    return panels.size() > 1 ? dynamic_cast<PerformanceHotCueView*> (panels[1].get()) : nullptr;
}

PerformanceLoopView* JogMainViewController::loopPanel (int deckNumber) const
{
    const auto& panels = deckNumber == 1 ? PerformancePanelArray1_ : PerformancePanelArray2_;
    return panels.size() > 2 ? dynamic_cast<PerformanceLoopView*> (panels[2].get()) : nullptr;
}

PerformanceHeaderView* JogMainViewController::performanceHeader (int deckNumber) const
{
    const auto& headers = deckNumber == 1 ? PerformanceViewArray1_ : PerformanceViewArray2_;
    return headers.empty() ? nullptr : headers.front().get();
}

PerformanceFxXyView* JogMainViewController::xyPanel (int deckNumber) const
{
    const auto& panels = deckNumber == 1 ? PerformancePanelArray1_ : PerformancePanelArray2_;
    return panels.size() > 4 ? dynamic_cast<PerformanceFxXyView*> (panels[4].get()) : nullptr;
}

PerformanceFxPadView* JogMainViewController::fxPadPanel (int deckNumber) const
{
    const auto& panels = deckNumber == 1 ? PerformancePanelArray1_ : PerformancePanelArray2_;
    return panels.size() > 5 ? dynamic_cast<PerformanceFxPadView*> (panels[5].get()) : nullptr;
}

// Reads the deck's own field and not the slot array; gives null until the compact panel is made.
PerformanceTikoView* JogMainViewController::tikoPanel (int deckNumber) const
{
    return dynamic_cast<PerformanceTikoView*> ((deckNumber == 1 ? PerformanceTikoView1_ : PerformanceTikoView2_).get());
}

// Passes the deck's stored colour to whichever panels exist, so it can run before the panels are
// made and again after each colour change. The fields coverArtColor1_ and coverArtColor2_ must be
// up to date before the call.
void JogMainViewController::colorPerformancePanels (int deckNumber)
{
    const int d = deckNumber == 1 ? 1 : 2;
    const auto colour = d == 1 ? coverArtColor1_ : coverArtColor2_;
    // The deck numbers of the panels that are made, the header's borders.
    if (auto* eq = eqPanel (d); eq != nullptr && eq->DeckLbl_ != nullptr)
        eq->DeckLbl_->setTextColour (colour);
    if (auto* sampler = samplerPanel (d); sampler != nullptr && sampler->DeckLbl_ != nullptr)
        sampler->DeckLbl_->setTextColour (colour);
    if (auto* hotCue = hotCuePanel (d); hotCue != nullptr && hotCue->DeckLbl_ != nullptr)
        hotCue->DeckLbl_->setTextColour (colour);
    if (auto* loop = loopPanel (d); loop != nullptr && loop->DeckLbl_ != nullptr)
        loop->DeckLbl_->setTextColour (colour);
    if (auto* header = performanceHeader (d))
        for (auto* border : { header->BorderView_.get(), header->SelectPanelBorderView_.get() })
            if (border != nullptr)
            {
                // The border colour is a plain field, so setting it does not by itself redraw the
                // view; the redraw has to be asked for.
                border->borderColour = colour;
                border->setNeedsDisplay();
            }
    if (auto* xy = xyPanel (d); xy != nullptr && xy->DeckLbl_ != nullptr)
        xy->DeckLbl_->setTextColour (colour);
    if (auto* pads = fxPadPanel (d); pads != nullptr && pads->DeckLbl_ != nullptr)
        pads->DeckLbl_->setTextColour (colour);
    if (auto* tiko = tikoPanel (d))
    {
        if (tiko->DeckLbl_ != nullptr)
            tiko->DeckLbl_->setTextColour (colour);
        if (tiko->BorderView_ != nullptr)
        {
            tiko->BorderView_->borderColour = colour;
            tiko->BorderView_->setNeedsDisplay();
        }
    }
}

// Passes the call on only when the deck's page is a ControllerPagePanel; for another kind of page,
// or none, nothing happens.
void JogMainViewController::samplerUpdate (int deckNumber)
{
    if (auto* panel = dynamic_cast<ControllerPagePanel*> ((deckNumber == 1 ? JogWcView1_ : JogWcView2_).get()))
        panel->samplerUpdate (deckNumber);
}

//==============================================================================
// Closing every panel.

void JogMainViewController::closeVariousPanel()
{
    // (The performance pull-down and the entry controller's panel come with
    // their own screens.)
    for (int deckNumber : { 1, 2 })
    {
        // Lets go of an effect held on either kind of XY surface, so that it does not stay held
        // once its panel is closed.
        if (auto* xy = xyPanel (deckNumber))
            xy->holdRelease();
        if (auto* tiko = tikoPanel (deckNumber))
            tiko->holdRelease();
    }
    auto* horizontal = zoomWaves.HorizontalWaveView_.get();
    if (DisplayMode_ == 1)
    {
        auto& defaults = platform::UserDefaults::standard();
        for (int d = 0; d < 2; ++d)
        {
            // The field, the stored setting and the zoom itself get the same span, so that what is
            // shown now agrees with what is read back later. This happens in display mode 1 only.
            pick (d, HorizontalZoomWaveTime1_, HorizontalZoomWaveTime2_) = kResetHorizontalSpan;
            defaults.setInteger (kResetHorizontalSpan, d == 0 ? "DECK1_HORAIZONTAL_WAVE" : "DECK2_HORAIZONTAL_WAVE");
            zoomWaves.applyZoom (d, (int) kResetHorizontalSpan);
        }
    }
    // The grid is closed through its button's own handler, and only on a deck where it is
    // displayed.
    for (int d = 0; d < 2; ++d)
        if (zoomWaves.GridViewDisp[(size_t) d])
            DeckBtnGrid.btnGridDidPush (d + 1);
    if (horizontal != nullptr)
        for (int d = 0; d < 2; ++d)
        {
            const auto i = (size_t) d;
            // Two ways to close, chosen per deck. With the slicer on, its button is pushed and the
            // close flag is set, even when there is no button to push. Otherwise a visible slicer
            // button is taken to mean that the wave edit panel is open, and the edit button is
            // pushed to close it.
            if (pick (d, SlicerOn1_, SlicerOn2_))
            {
                if (DeckBtnVarious != nullptr && horizontal->SlicerBtn_[i] != nullptr)
                    DeckBtnVarious->btnSlicerDidPush (*horizontal->SlicerBtn_[i]);
                zoomWaves.isWaveEditPanelCloseFlag[i] = true;
            }
            else if (horizontal->SlicerBtn_[i] != nullptr && ! horizontal->SlicerBtn_[i]->isHidden()
                     && horizontal->WaveEditBtn_[i] != nullptr)
            {
                horizontal->btnWaveEditDidPush (*horizontal->WaveEditBtn_[i]);
            }
        }
    // The casts give the list one element type, since the BPM views are of a derived class. The
    // views are only hidden, so they can be shown again without being rebuilt.
    for (auto* panel : { TempoEditView1_.get(), (ui::View*) BpmEditView1_.get(), TempoEditView2_.get(), (ui::View*) BpmEditView2_.get() })
        if (panel != nullptr)
            panel->setHidden (true);
    for (int deckNumber : { 1, 2 })
    {
        if (horizontal != nullptr)
            horizontal->resizeWaveEditView (deckNumber, false);
        if (auto* vertical = zoomWaves.VerticalWaveView_.get())
            vertical->resizeWaveEditView (deckNumber, false);
    }
}

//==============================================================================
// A file opened with the program.

void JogMainViewController::shareData (const juce::String& url)
{
    vqxfrm::LogSink::write ("shared file: " + url.toStdString());
    // The address is captured by value because the import may run from the dismissal callback,
    // after the caller's string has gone. The browser's own handler is used only while the browser
    // exists; otherwise addShareData does the work.
    const auto import = [this, url] {
        if (BrowseMain_ != nullptr && browserAddShareData)
            browserAddShareData (url);
        else
            addShareData (url);
    };
    if (auto* presented = presentedViewController())
    {
        // With the browser already in front the import runs at once; there is nothing to dismiss
        // or present.
        if (presented == BrowseMain_.get())
        {
            import();
            return;
        }
        // Another screen must be dismissed before the browser can be presented, so both remaining
        // steps wait in the callback. The return below keeps them from running a second time.
        dismiss (true, [this, import] {
            presentBrowse (1, false);
            import();
        });
        return;
    }
    presentBrowse (1, false);
    import();
}

// Turns a shared address into a local file. A "file:" address is decoded, so "%20" becomes a
// space; a plain path starting with "/" is taken literally; anything else gives an empty File,
// which callers treat as not local.
juce::File JogMainViewController::sharedFileOf (const juce::String& url)
{
    if (url.startsWithIgnoreCase ("file:"))
        return juce::URL (url).getLocalFile();
    // The slash test narrows what JUCE counts as absolute, which on some platforms includes paths
    // that start with "~" or a drive letter.
    if (juce::File::isAbsolutePath (url) && url.startsWithChar ('/'))
        return juce::File (url);
    return {};
}

juce::String JogMainViewController::sharedFileName (const juce::String& url)
{
    if (const auto file = sharedFileOf (url); file != juce::File())
        return file.getFileName();
    // Another kind of URL: its last path component, as it is written.
    const auto path = url.upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);
    // For "a/b/song.mp3?v=1" this gives "song.mp3". Query and fragment are cut first, so a slash
    // inside them cannot be mistaken for the last one. An address ending in "/" gives an empty
    // name, which isImportableName refuses.
    return path.fromLastOccurrenceOf ("/", false, false);
}

juce::File JogMainViewController::importTarget (const juce::File& folder, const juce::String& name)
{
    if (! isPlainFileName (name))
        return {};
    // Built by hand: getChildFile would take a name that starts with "~" as
    // a home folder.
    const juce::File target (folder.getFullPathName() + "/" + name);
    // The result must lie directly in the folder; otherwise an empty File tells the caller to give
    // up.
    return target.getParentDirectory() == folder ? target : juce::File();
}

bool JogMainViewController::isImportableName (const juce::String& name)
{
    // The dot has to be tested for separately: without one, fromLastOccurrenceOf returns the whole
    // string, and a file named just "mp3" would pass as an MP3 file.
    if (! name.containsChar ('.') || ! isPlainFileName (name))
        return false;
    // Only the last extension counts: "Song.MP3" is accepted as "mp3", while "song.mp3.txt" is
    // refused.
    const auto extension = name.fromLastOccurrenceOf (".", false, false).toLowerCase();
    for (const char* known : kImportExtensions)
        if (extension == known)
            return true;
    return false;
}

juce::StringArray JogMainViewController::importExtensions()
{
    juce::StringArray extensions;
    for (const char* known : kImportExtensions)
        extensions.add (known);
    return extensions;
}

// Checks the name, then the target, then the source, and only then copies and registers. Each
// refusal returns before anything is copied, so an early return leaves at most the newly made
// folder behind.
void JogMainViewController::addShareData (const juce::String& url)
{
    // Cautions are the browser's: shown only while it exists.
    const bool cautions = BrowseMain_ != nullptr;
    const auto name = sharedFileName (url);
    if (! isImportableName (name))
    {
        if (cautions)
            CautionAlert::show (kCautionUnsupportedFile);
        return;
    }
    platform::createAppDirectory (platform::appDirFiles);
    const juce::File folder (platform::DirectoryPath::directoryPath (platform::appDirFiles));
    const auto target = importTarget (folder, name);
    if (target == juce::File())
        return;
    // An existing file is never overwritten. Only the name is compared, so a different recording
    // with the same file name is refused as well.
    if (target.exists())
    {
        if (cautions)
            CautionAlert::show (kCautionFileAlreadyAdded);
        return;
    }

    // A copy: the file is the user's own and stays where it is. Written
    // beside the target and renamed into place, so a failed copy leaves no
    // partial file in the folder.
    // Only a readable audio file is copied: a folder, a link, an unreadable
    // file or another kind of file under an audio name is refused first; a
    // file that is not there (or no local file) is passed over silently.
    const auto source = sharedFileOf (url);
    if (source == juce::File() || ! source.exists())
    {
        vqxfrm::LogSink::write ("shared file not imported: " + url.toStdString());
        return;
    }
    // The duration is asked last, so the file's contents are looked into only after the cheaper
    // tests have passed. A duration of zero or less counts as not being audio.
    if (! source.existsAsFile() || source.isSymbolicLink() || ! source.hasReadAccess()
        || db::getFileDurationSeconds (source.getFullPathName()) <= 0.0)
    {
        if (cautions)
            CautionAlert::show (kCautionUnsupportedFile);
        return;
    }
    // The whole source is read into memory before the writer is called, so a failed read never
    // touches the target.
    juce::MemoryBlock bytes;
    if (! source.loadFileAsData (bytes)
        || ! platform::AtomicFileWriter::write (target, bytes.getData(), bytes.getSize()))
    {
        vqxfrm::LogSink::write ("shared file not imported: " + url.toStdString());
        return;
    }

    // From here on the copy is what counts: its path is registered, and its duration is measured
    // again from the copy.
    const auto location = target.getFullPathName();
    const double seconds = db::getFileDurationSeconds (location);
    juce::String analyzePath;
    // The track is registered only when makeAnalyzePath reports 0, since the registration needs
    // the path it fills in.
    if (db::makeAnalyzePath (location, analyzePath, 0) == 0)
        db::registerFile (db::LBDBManager::sharedManager(), location, analyzePath, db::kAudioTypeImportedFile, seconds);
}

} // namespace deck
