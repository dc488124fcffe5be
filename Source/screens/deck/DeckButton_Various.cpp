/*
 * Handles a deck screen's settings, recording, slip, tempo-range, master-tempo, slicer, side-panel
 * and transition-effect buttons. Deck buttons carry the deck in their tag, and most handlers turn
 * it into a 0-based player index, then pass a command to that player's engine objects. Little
 * state is kept here: toggles read the present state from the engine, from a view's visibility or
 * from the button itself. Recording runs in two stages, the button deciding between start and stop
 * and the start choosing folder, free name and format before the recorder is called.
 */
#include "DeckButton_Various.h"

#include "BpmEditView.h"
#include "CautionAlert.h"
#include "DeckZoomWaves.h"
#include "HorizontalWaveView.h"
#include "VerticalWaveView.h"
#include "JogHeaderView.h"
#include "JogMainViewController.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/IDjPlayerSlicer.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_UiRecorder.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/ViewController.h"
#include "Source/recording/AacAudioFormat.h"
#include "Source/settings/PreferenceManager.h"

namespace deck
{

namespace
{
const char* const kSettingsClosing = "PreferenceNotificationWillDealloc";
// The play mode of a deck playing from its hot-cue sampler.
constexpr std::uint32_t kHotCueSamplerPlay = 65808;
// Command kind and number posted to a player for a tempo-range change.
constexpr int kUiCommandKind = 3, kTempoRangeCommand = 15;
constexpr int kRecordFormatAac = 1;

// A deck's side panels and the key of the one it opens; tag 1 is deck 1,
// any other tag deck 2.
struct SidePanels
{
    ui::View* tempo;
    ui::View* bpm;
    const char* key;
    int deckNumber;
};

SidePanels sidePanelsOf (JogMainViewController& s, int tag)
{
    if (tag == 1)
        return { s.TempoEditView1_.get(), s.BpmEditView1_.get(), "DECK1_TEMPO_BPM_EDIT_VIEW", 1 };
    return { s.TempoEditView2_.get(), s.BpmEditView2_.get(), "DECK2_TEMPO_BPM_EDIT_VIEW", 2 };
}

// A missing panel counts as hidden, so callers can test and switch panels without null checks of
// their own.
bool panelHidden (const ui::View* v) { return v == nullptr || v->isHidden(); }
void hidePanel (ui::View* v, bool hidden)
{
    if (v != nullptr)
        v->setHidden (hidden);
}
} // namespace

DeckButton_Various::DeckButton_Various (JogMainViewController& screen) : jmvc (screen)
{
    // The callback captures this, so the registration must not outlive the object; the destructor
    // removes it.
    platform::NotificationCenter::defaultCenter().addObserver (this, kSettingsClosing, nullptr,
                                                               [this] (const platform::Notification&) { dismissPreference(); });
}

DeckButton_Various::~DeckButton_Various()
{
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

//==============================================================================
void DeckButton_Various::btnSettingDidPush()
{
    // An empty factory and a factory that returns null end the same way: nothing is presented and
    // the button keeps its normal image.
    auto menu = makeSettingsMenu ? makeSettingsMenu() : nullptr;
    if (menu == nullptr)
        return;
    menu->title = platform::LocalizedString::get ("SettingsTitle");
    menu->presentationStyle = ui::ViewController::PresentationStyle::fullScreen;
    jmvc.present (menu, true, [] { vqxfrm::LogSink::write ("Deck screen: the settings menu is open"); });
    if (jmvc.JogHeaderView_ != nullptr && jmvc.JogHeaderView_->SettingBtn_ != nullptr)
        jmvc.JogHeaderView_->SettingBtn_->setImage (ui::Image::named ("btn_settings_2slc.png"));
}

// Runs on the settings-closing notification and undoes the selected image that btnSettingDidPush
// put on the button.
void DeckButton_Various::dismissPreference()
{
    if (jmvc.JogHeaderView_ != nullptr && jmvc.JogHeaderView_->SettingBtn_ != nullptr)
        jmvc.JogHeaderView_->SettingBtn_->setImage (ui::Image::named ("btn_settings_1nrm.png"));
}

//==============================================================================
juce::String DeckButton_Various::recordingBaseName (juce::Time when)
{
    return "Rec-" + when.formatted ("%Y-%m-%d");
}

// Tries the plain name first, then numbered ones up to kLastRecordingSuffix inclusive, and returns
// nullopt when all are taken. With base "A" and only "A.m4a" present, the result is "A(1).WAV" and
// "A(1).m4a".
std::optional<DeckButton_Various::RecordingNames>
DeckButton_Various::freeRecordingNames (const juce::String& baseName, const std::function<bool (const juce::String&)>& taken)
{
    for (int n = 0; n <= kLastRecordingSuffix; ++n)
    {
        const auto stem = n == 0 ? baseName : baseName + "(" + juce::String (n) + ")";
        RecordingNames names { stem + ".WAV", stem + ".m4a" };
        // Both names must be free even though one gets used, so a new recording never shares its
        // stem with an existing file of the other format.
        if (! taken (names.wav) && ! taken (names.aac))
            return names;
    }
    return std::nullopt;
}

void DeckButton_Various::btnRecDidPush()
{
    auto& header = jmvc.JogHeaderView_;
    if (header == nullptr || header->RecTimeLabel_ == nullptr)
        return;
    // The time label's visibility is what tells recording from idle here. It is read before the
    // text is reset, which happens on both paths.
    const bool recording = ! header->RecTimeLabel_->isHidden();
    header->RecTimeLabel_->setText ("00:00");
    if (! recording)
    {
        startRecording();
        return;
    }
    auto* facade = jmvc.getDJSystemFunction_();
    if (auto* recorder = facade != nullptr ? facade->getUiManager().getRecorder() : nullptr)
        recorder->stopRecording();
}

void DeckButton_Various::startRecording()
{
    auto* facade = jmvc.getDJSystemFunction_();
    auto* recorder = facade != nullptr ? facade->getUiManager().getRecorder() : nullptr;
    auto* control = recorder != nullptr ? recorder->getControl() : nullptr;
    // A recorder that is not ready, or that still holds a recording, leaves everything untouched,
    // including the folder setting.
    if (control == nullptr || ! control->isReadyToRecord() || recorder->hasCurrentRecording())
        return;

    // The default folder is filled in only when none is set, and is read back below so both cases
    // pass the same checks.
    if (recorder->getRecordingFolder().isEmpty())
    {
        recorder->setRecordingFolder (platform::DirectoryPath::directoryPath (platform::appDirRecording));
        platform::createAppDirectory (platform::appDirRecording);
    }
    const auto folderPath = recorder->getRecordingFolder();
    // The absolute-path test comes first because juce::File expects an absolute path. A folder
    // that does not exist ends the start with no recording.
    if (! juce::File::isAbsolutePath (folderPath) || ! juce::File (folderPath).exists())
        return;
    const juce::File folder (folderPath);
    const auto names = freeRecordingNames (recordingBaseName (juce::Time::getCurrentTime()),
                                           [&folder] (const juce::String& name) { return folder.getChildFile (name).exists(); });
    if (! names.has_value())
        return;

    // The description's defaults are the record button's: 44,100 Hz, 16
    // bits, stereo, no metadata.
    vqxfrm::RecInfo description;
    // Owned here until startRecording, where release() gives the raw pointer away; from then on
    // this function no longer deletes it.
    std::unique_ptr<juce::AudioFormat> format;
    // Any preference value other than AAC records WAV.
    if (PreferenceManager::sharedManager().recordFormat() == kRecordFormatAac)
    {
        description.filePath = folder.getChildFile (names->aac).getFullPathName();
        format = std::make_unique<vqxfrm::AacAudioFormat>();
    }
    else
    {
        description.filePath = folder.getChildFile (names->wav).getFullPathName();
        format = std::make_unique<juce::WavAudioFormat>();
    }
    // Taken from the finished path, so the shown name carries the extension of the chosen format
    // and any "(n)" suffix.
    recorder->setCurrentFileName (juce::File (description.filePath).getFileName());
    recorder->startRecording (description, format.release());
}

//==============================================================================
void DeckButton_Various::btnSlipDidPush (const ui::View& sender)
{
    const int tag = sender.tag;
    // The screen's own slicer flags are tested first, as only this refusal shows the user a
    // caution; the engine checks further down refuse silently.
    if ((tag == 1 && jmvc.SlicerOn1_) || (tag == 2 && jmvc.SlicerOn2_))
    {
        CautionAlert::show (kCautionSlipWhileSlicer);
        return;
    }
    if (tag != 1 && tag != 2)
        return;
    auto* player = jmvc.player (tag - 1);
    auto* control = player != nullptr ? player->getDeck() : nullptr;
    auto* state = control != nullptr ? control->refDjPlayerState() : nullptr;
    if (state == nullptr)
        return;
    if (auto* slicer = control->getSlicer(); slicer != nullptr && slicer->isActive())
        return;
    // Slip is refused only when both hold: the play mode is the sampler's and the sampler is
    // enabled.
    if (state->getPlayMode() == kHotCueSamplerPlay && state->doesHotCueSamplerEnabled())
        return;
    // The new value is the opposite of the engine's present slip state, not of the button's look.
    control->enableSlip (state->isSlipMode() ? 0 : 1);
}

void DeckButton_Various::btnTempoRangeDidPush (const ui::View& sender)
{
    if (sender.tag != 1 && sender.tag != 2)
        return;
    // Parameter 0: the range after the present one.
    if (auto* player = jmvc.player (sender.tag - 1))
        player->post (kUiCommandKind, kTempoRangeCommand, 1, 0);
}

void DeckButton_Various::btnMasterTempoDidPush (const ui::View& sender)
{
    if (auto* facade = jmvc.getDJSystemFunction_())
        facade->toggleMasterTempo (sender.tag - 1);
}

void DeckButton_Various::btnSlicerDidPush (const ui::View& sender)
{
    if (sender.tag != 1 && sender.tag != 2)
        return;
    auto* player = jmvc.player (sender.tag - 1);
    // Asks the engine for the opposite of its present state; the screen's SlicerOn flags are not
    // changed here.
    if (auto* slicer = player != nullptr ? player->getSlicer() : nullptr)
        slicer->activate (! slicer->isActive());
}

//==============================================================================
void DeckButton_Various::btnTempoBpmDisplayDidPush (const ui::View& sender)
{
    const auto panels = sidePanelsOf (jmvc, sender.tag);
    // Either panel showing counts as open, so a press then closes both; only with both hidden does
    // it open one.
    const bool open = panelHidden (panels.tempo) && panelHidden (panels.bpm);
    if (open)
    {
        // The stored choice is 0 for the tempo panel and 1 for the BPM panel, so the deck reopens
        // the one last switched to.
        const auto which = platform::UserDefaults::standard().integerForKey (panels.key);
        hidePanel (panels.tempo, which != 0);
        hidePanel (panels.bpm, which != 1);
    }
    else
    {
        hidePanel (panels.tempo, true);
        hidePanel (panels.bpm, true);
    }
    // The waveform layouts' columns move aside for an open panel.
    if (auto& horizontal = jmvc.zoomWaves.HorizontalWaveView_)
        horizontal->resizeWaveEditView (panels.deckNumber, open);
    if (auto& vertical = jmvc.zoomWaves.VerticalWaveView_)
        vertical->resizeWaveEditView (panels.deckNumber, open);
}

void DeckButton_Various::btnBpmDisplayDidPush (const ui::View& sender)
{
    const auto panels = sidePanelsOf (jmvc, sender.tag);
    // Must be stored before the panels flip, since it names the panel about to show. With the
    // tempo panel visible, 1 is stored, the tempo panel hides and the BPM panel appears.
    platform::UserDefaults::standard().setInteger (panelHidden (panels.tempo) ? 0 : 1, panels.key);
    hidePanel (panels.tempo, ! panelHidden (panels.tempo));
    hidePanel (panels.bpm, ! panelHidden (panels.bpm));
}

//==============================================================================
void DeckButton_Various::btnTransitionFxDidPush (ui::Control& sender)
{
    auto* facade = jmvc.getDJSystemFunction_();
    auto* transition = facade != nullptr ? facade->getUiManager().getTransition() : nullptr;
    // The button's selected state decides the direction, so the button and checkTransitionButton
    // follow the press even when no transition object is available.
    const bool arm = ! sender.isSelected();
    sender.setSelected (arm);
    // Arming is always sent, while disarming is sent only if the effect is on, which spares an
    // effect already off a second switch-off.
    if (transition != nullptr && (arm || transition->isOn()))
        transition->setOnOff (arm);
    jmvc.checkTransitionButton (arm);
}

} // namespace deck
