#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

namespace ui
{
class Control;
class View;
class ViewController;
} // namespace ui

namespace deck
{

class JogMainViewController;

// The actions of the deck screen's small buttons: settings, record start
// and stop, slip, tempo range, master tempo, slicer, the side panel of each
// deck (tempo panel or BPM edit panel) and the transition effect's switch.
// A button's tag is its deck (1 or 2, the engine deck tag - 1); a missing
// engine part (UI recorder, recorder control, UI player, slicer, transition
// effect) makes its step do nothing, without a message.
//
// Recording files go to the UI recorder's folder ("Recording" in the
// documents folder unless it holds another), named "Rec-" and the local date
// ("Rec-2026-12-16"), then "(n)" with the first n from 1 to 9999 whose name
// is free with either extension, then ".WAV" or ".m4a" by the recording
// format setting.
//
// Threads: the main thread only.
class DeckButton_Various
{
public:
    static constexpr int kCautionSlipWhileSlicer = 1002;
    static constexpr int kLastRecordingSuffix = 9999;

    explicit DeckButton_Various (JogMainViewController& screen);
    ~DeckButton_Various();

    // Presents the settings menu (titled with "SettingsTitle", full screen)
    // made by `makeSettingsMenu` and marks the header's settings button;
    // nothing without a maker. dismissPreference (the menu's going) unmarks
    // it.
    void btnSettingDidPush();
    void dismissPreference();
    std::function<std::shared_ptr<ui::ViewController>()> makeSettingsMenu;

    // Starts a recording while the header's time label is hidden, else
    // stops the running one; the label reads "00:00" either way. The label,
    // the button's look and the time follow the recorder's reports.
    void btnRecDidPush();
    // Slip on or off, refused with a caution while the screen shows the
    // deck's slicer on; a deck whose slicer runs or whose hot-cue sampler
    // plays keeps its slip mode.
    void btnSlipDidPush (const ui::View& sender);
    // The next tempo range of 6, 10, 16 and 100 %.
    void btnTempoRangeDidPush (const ui::View& sender);
    void btnMasterTempoDidPush (const ui::View& sender);
    void btnSlicerDidPush (const ui::View& sender);
    // Opens the deck's side panel stored under DECKn_TEMPO_BPM_EDIT_VIEW
    // (0 tempo, 1 BPM edit, another value none, the waveform columns moved
    // aside all the same), or closes whichever is open. Tag 1 is deck 1, any
    // other tag deck 2.
    void btnTempoBpmDisplayDidPush (const ui::View& sender);
    // Swaps the open side panel for the other one and stores the choice.
    void btnBpmDisplayDidPush (const ui::View& sender);
    // Arms or disarms the transition effect; the centre panel's transition
    // button follows the sender's selection.
    void btnTransitionFxDidPush (ui::Control& sender);

    // "Rec-" and the local date of `when`.
    static juce::String recordingBaseName (juce::Time when);
    // The first free pair of names (".WAV" and ".m4a") for `baseName`, a
    // name counting as taken when `taken` says so for either extension;
    // none once the suffixes up to 9999 are all taken.
    struct RecordingNames
    {
        juce::String wav, aac;
    };
    static std::optional<RecordingNames> freeRecordingNames (const juce::String& baseName,
                                                             const std::function<bool (const juce::String& name)>& taken);

private:
    void startRecording();
    JogMainViewController& jmvc;
};

} // namespace deck
