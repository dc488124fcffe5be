#pragma once

#include "DeckButton_Grid.h"
#include "DeckSlider_Common.h"
#include "DeckZoomWaves.h"
#include "HorizontalWaveView.h"

#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/streaming/Facade/YvqStreamingDelegate.h"
#include "Source/DJSystemFunction/UI/DJSystemFunctionDelegate.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/Timer.h"
#include "Source/Platform/UI/ViewController.h"
#include "Source/analysis/Pipeline/AnalysisScreenDelegate.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/waveform/views/DeckLoadAnimation.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace djplay
{
class DJSystemFunction;
class UiPlayer;
} // namespace djplay

namespace vqxfrm
{
class IDjPlayerState;
class DjMixerUnit;
} // namespace vqxfrm

namespace waveform
{
class WaveLoudView;
}

namespace ui
{
class Button;
}

namespace deck
{

class AutoMixManager;
class DeckButton_DisplayMode;
class JogHeaderView;
class JogcView;
class JogTikocView;
class JogFennickcView;
class JogaView;
class PerformanceHeaderView;

// The deck buttons' handler objects and the BPM edit panel.
class BpmEditView;
class DeckButton_BPM;
class DeckCfxFunction;
class JogbCommonView;
class TempoEditView;
class DeckButton_Common;
class DeckButton_PitchBend;
class DeckButton_Various;
class JogbView;

// The deck screen: the one view controller that is the window's root for
// the life of the process. It holds the engine facade (not owned: the
// application main object makes and deletes it), hears the engine's events
// as the facade's delegate and the analysis results as a screen delegate,
// and keeps the per-deck state its views read.
//
// Construction (viewDidLoad): the registered defaults, the pad
// dictionaries, the views in their stacking order. The first layout pass,
// once per process, computes the screen geometry (the area inside the safe
// area and the 16:9 box in it) before any of its views is laid out, then
// sizes the views, builds their contents and restores the stored layout;
// later passes change nothing.
//
// Timers, all on the screens' clock (ui::Clock): the state poll every 0.1 s
// and the level meters every 0.05 s from 0.1 s after the first appearance;
// the jog rotation every 0.0167 s from the first track load.
//
// Views and handler objects that later screens bring are absent; the steps
// that need them do nothing. The deck area's three layout views are plain
// black views until their own classes replace them.
//
// While a command screen also runs, every engine event goes on to it
// (setCommandDelegate), so the two see the same events.
//
// Threads: the main thread only, except sharedInstance (any thread).
class JogMainViewController : public ui::ViewController,
                              public djplay::DJSystemFunctionDelegate,
                              public analyzer::AnalysisScreenDelegate,
                              public streaming::YvqStreamingDelegate
{
public:
    // Deck state colours at start.
    static const juce::Colour defaultDeck1Colour;
    static const juce::Colour defaultDeck2Colour;

    // The one deck screen, made by the first call (under a lock, so two
    // first calls on two threads make one).
    static std::shared_ptr<JogMainViewController> sharedInstance();
    // True when the entry controller (connection type 3) is connected.
    static bool connectFennick();

    // ---- engine facade ---------------------------------------------------
    void setDJSystemFunction_ (djplay::DJSystemFunction* facade) { DJSystemFunction_ = facade; }
    djplay::DJSystemFunction* getDJSystemFunction_() const { return DJSystemFunction_; }
    void setCommandDelegate (djplay::DJSystemFunctionDelegate* delegate) { commandDelegate = delegate; }

    // ---- geometry (filled by the first layout pass) ---------------------
    const shell::ScreenGeometry& geometry() const { return geometry_; }
    double safeAreaTop = 0.0, safeAreaLeft = 0.0, safeAreaRight = 0.0, safeAreaBottom = 0.0;
    // Zoom-waveform widths (points) of the horizontal, vertical, vertical
    // compact-controller and jog layouts; each data width equals its view
    // width.
    float m_Hwidth = 0.0f, m_HdataWidth = 0.0f, m_Vwidth = 0.0f, m_VdataWidth = 0.0f;
    float m_VTikowidth = 0.0f, m_VTikodataWidth = 0.0f, m_Jwidth = 0.0f, m_JdataWidth = 0.0f;
    // The insets the layout pass takes (the desktop has none; tests set them
    // before the first pass).
    void setSafeAreaInsets (double top, double left, double bottom, double right);
    // Sets the frames of the screen's views from the 667 × 375 design space.
    void resizeObject();
    // How many times the first layout pass built the views' contents (1
    // after the first pass, whatever follows).
    int contentBuilds() const { return contentBuildCount; }

    // The zoom-waveform side (made first: fields below are its fields).
    DeckZoomWaves zoomWaves { *this };

    // ---- layout mode and hardware ---------------------------------------
    // 0 jog layout, 1 horizontal waveforms, 2 vertical waveforms.
    std::uint64_t DisplayMode_ = 0;
    // The connected controller (0 none, 1 and 2 the compact family, 3 the
    // entry controller, 4 another) and whether a known one is connected
    // (the controller layouts); set by the connection handling.
    std::int64_t ConnectDeviceType_ = 0;
    bool& TikoConnect_ = zoomWaves.TikoConnect_;
    // The connection splash over the window while it plays (null
    // otherwise), the count of connection events (a splash of an earlier
    // one does nothing more), and set while the screen itself handles an
    // entry controller's disconnect (no caution).
    std::shared_ptr<ui::View> window;
    std::uint64_t connectGeneration_ = 0;
    bool isDisconnectOperation_ = false;
    // The slicer unit count each deck was last sent by a layout switch (0:
    // none yet).
    std::array<int, 2> slicerUnitsSent_ {};
    // The controller side the shell links: whether a firmware update runs,
    // and the controller's firmware check (launch type, model name). Unset:
    // none runs, no check.
    struct ControllerHooks
    {
        std::function<bool()> firmwareUpdateRunning;
        std::function<void (int launchType, const juce::String& model)> firmwareCheck;
    } controllerHooks;
    bool isChangeOrientationMask_ = false;

    // ---- views ------------------------------------------------------------
    std::shared_ptr<JogHeaderView> JogHeaderView_;
    std::shared_ptr<JogaView> JogaView_;
    // The deck area's layout views (jog wheels, horizontal and vertical
    // waveforms) and the centre panel.
    std::shared_ptr<ui::View> JogbView_, HorizontalWaveView_, VerticalWaveView_, JogcView_;
    // The strip in the centre panel's place while a compact-family
    // controller is connected (hidden otherwise).
    std::shared_ptr<JogTikocView> JogTikocView_;
    // The entry controller's pad-mode strip in the centre panel's place
    // (hidden otherwise), and what its pop-up panels ask of the zoom
    // waveforms while the pop-up setting is on (0 nothing).
    std::shared_ptr<JogFennickcView> JogFennickcView_;
    int isPanelAction = 0;
    // The transition-effect buttons (edit: their edit buttons) of the
    // centre panels that are made.
    std::vector<ui::Button*> transitionButtons (bool edit = false) const;
    // Each deck's whole-track overview (made by the information bar).
    std::shared_ptr<waveform::WaveLoudView> LoudView1_, LoudView2_;
    std::shared_ptr<ui::View> DisplaySelectPullDownBackView_, PerformPullDownBackView_;
    // A black cover over the screen until the start-up tracks are restored.
    std::shared_ptr<ui::View> dummyLaunchView_;
    std::shared_ptr<DeckButton_DisplayMode> DeckBtnDisplayMode;

    // ---- panels the guides look at -----------------------------------------
    // The FX-pad and compact-controller performance panels of each deck
    // (null until their screens make them; the tempo and BPM-edit panels are
    // the deck buttons' side panels below), whether each deck's performance
    // panel is shown and each deck's performance views (entry 0 the panel
    // header).
    std::shared_ptr<ui::View> JogWbView1_, JogWbView2_, PerformanceTikoView1_, PerformanceTikoView2_;
    bool PerformanceViewDisp1_ = false, PerformanceViewDisp2_ = false;
    std::vector<std::shared_ptr<PerformanceHeaderView>> PerformanceViewArray1_, PerformanceViewArray2_;
    // Opens the hint overlay over this screen (the hint buttons of the header
    // and the information bar). The overlay lives in the shell, above this
    // screen, which installs the opener at start-up; without one the buttons
    // do nothing.
    std::function<void (JogMainViewController&)> popHintOpener;
    void modePopHint()
    {
        if (popHintOpener)
            popHintOpener (*this);
    }

    // ---- settings and pad dictionaries ------------------------------------
    // The 38 registered defaults (stored values win).
    static juce::NamedValueSet registeredDefaults();
    static juce::DynamicObject::Ptr loopPadDictionary();
    static juce::DynamicObject::Ptr fxPadDictionary();
    juce::var LoopDict1_, LoopDict2_, FxPadDict1_, FxPadDict2_, saveFxPadDict1_;

    // ---- per-deck state ----------------------------------------------------
    // Beat entries in time order (beat in bar in bits 0-15, BPM × 100 in
    // 16-31, time in ms in 32-63). The getter hands out a copy and the setter
    // keeps one, so a caller's changes never reach the screen's beats.
    std::vector<std::uint64_t> beats1_() const { return beats[0]; }
    std::vector<std::uint64_t> beats2_() const { return beats[1]; }
    void setBeats1_ (const std::vector<std::uint64_t>& entries) { beats[0] = entries; }
    void setBeats2_ (const std::vector<std::uint64_t>& entries) { beats[1] = entries; }

    juce::Colour coverArtColor1_ = defaultDeck1Colour, coverArtColor2_ = defaultDeck2Colour;
    // Elapsed time of each deck's title scroll (seconds); 0 when none runs.
    double lblScrollTime1_ = 0.0, lblScrollTime2_ = 0.0;

    // ---- deck buttons: handler objects and side panels --------------------
    // Made with the view (viewDidLoad), for the screen's lifetime.
    std::shared_ptr<DeckButton_Common> DeckBtnCommon;
    std::shared_ptr<DeckButton_Various> DeckBtnVarious;
    std::shared_ptr<DeckButton_PitchBend> DeckBtnPitchBend;
    // The BPM edit panels' grid buttons (X2, /2, TAP, BPM RESET).
    std::shared_ptr<DeckButton_BPM> DeckBtnBPM;
    // Each deck's side panels, both hidden at first: the tempo panel (a
    // TempoEditView) and the BPM edit panel.
    std::shared_ptr<ui::View> TempoEditView1_, TempoEditView2_;
    std::shared_ptr<BpmEditView> BpmEditView1_, BpmEditView2_;
    TempoEditView* tempoPanel (int deckNumber) const;
    // Each deck's outer strip (tempo read-out, performance, controller and
    // slip buttons, colour effect), above the layouts and below the side
    // panels.
    std::shared_ptr<JogbCommonView> JogbCommonView1_, JogbCommonView2_;
    // The decks' colour-effect choice and each deck's current effect (0..4).
    std::shared_ptr<DeckCfxFunction> DeckCfxFunction_;
    int XyPadCfx1_ = 0, XyPadCfx2_ = 0;
    // The handler objects and the panels, stacked above the deck area and
    // below the pull-down backdrops (view loading); the panels' frames
    // (every layout); their controls (the first layout pass).
    void createDeckButtons();
    void resizeSidePanels();
    void createSidePanelContents();

    // ---- zoom waveforms: their state and views, the grid buttons --------
    DeckButton_Grid DeckBtnGrid { zoomWaves };
    // Builds the horizontal waveform panel once (its design rectangles need
    // the geometry; nothing before).
    void createWaveViews();
    // The per-deck fields the zoom views read are kept once, in zoomWaves
    // (index 0 deck 1); these names are the same fields.
    // Zoom spans (ms of track across each layout's zoom view).
    std::int64_t &JogZoomWaveTime1_ = zoomWaves.JogZoomWaveTime[0], &JogZoomWaveTime2_ = zoomWaves.JogZoomWaveTime[1];
    std::int64_t &HorizontalZoomWaveTime1_ = zoomWaves.HorizontalZoomWaveTime[0], &HorizontalZoomWaveTime2_ = zoomWaves.HorizontalZoomWaveTime[1];
    std::int64_t &VerticalZoomWaveTime1_ = zoomWaves.VerticalZoomWaveTime[0], &VerticalZoomWaveTime2_ = zoomWaves.VerticalZoomWaveTime[1];

    // Positions (ms) the jog timer records, background-play positions (0
    // when none) and lengths.
    std::int64_t &PrevPlayTime1_ = zoomWaves.PrevPlayTime[0], &PrevPlayTime2_ = zoomWaves.PrevPlayTime[1];
    std::int64_t &BackPlayTime1_ = zoomWaves.BackPlayTime[0], &BackPlayTime2_ = zoomWaves.BackPlayTime[1];
    std::int64_t TotalPlayTime1_ = 0, TotalPlayTime2_ = 0;
    std::int64_t PrevBeatTm1_ = -1, PrevBeatTm2_ = -1;
    // Pulses of the jog rings so far (one per beat reached) and the rings'
    // rotation (radians), which the jog wheels show.
    int jogPulses1_ = 0, jogPulses2_ = 0;
    double jogAngle1_ = 0.0, jogAngle2_ = 0.0;
    // The count labels' text and colour (the jog and waveform views show them).
    juce::String CountText1_, CountText2_;
    juce::Colour CountColour1_, CountColour2_;
    // Each deck's last count asked of the bridge (its answer reads the
    // track's record): asked again when the deck moved, its beat list or
    // the point-sync setting changed, or half a second went by.
    struct CountAsked
    {
        bool valid = false;
        std::int64_t position = 0;
        const void* beatList = nullptr;
        std::size_t beatCount = 0;
        int pointSync = -1;
        double at = 0.0;
        int count = -1;
    };
    std::array<CountAsked, 2> countAsked;
    float SliderValue11_ = 0.0f, SliderValue12_ = 0.0f, SliderValue21_ = 0.0f, SliderValue22_ = 0.0f;
    // Last drawn overview needle x (points) and background needle x.
    int PrevPos1_ = -1, PrevPos2_ = -1, PrevBackPos1_ = -2, PrevBackPos2_ = -2;
    bool isEndViewAnimation1_ = false, isEndViewAnimation2_ = false;
    bool &JogTouchScrachSpining1_ = zoomWaves.JogTouchScrachSpining[0], &JogTouchScrachSpining2_ = zoomWaves.JogTouchScrachSpining[1];
    bool PrevJogTouchScrachSpining1_ = false, PrevJogTouchScrachSpining2_ = false;
    bool isJogSearching1_ = false, isJogSearching2_ = false, PrevJogSearchSpining1_ = false, PrevJogSearchSpining2_ = false;
    bool &NeedleSearching1_ = zoomWaves.NeedleSearching[0], &NeedleSearching2_ = zoomWaves.NeedleSearching[1];
    bool SlicerOn1_ = false, SlicerOn2_ = false;
    // Beat sync as the decks last reported it, and at the report before.
    bool isSync1_ = false, isSync2_ = false, PrevSync1_ = false, PrevSync2_ = false;
    bool isJogAnimation_ = true;

    // Remembered button states (the views change only on a change).
    std::int64_t PrevPlayState1_ = 0, PrevPlayState2_ = 0, PrevCueState1_ = 0, PrevCueState2_ = 0;
    bool PrevSlipState1_ = false, PrevSlipState2_ = false, PrevMasterTempoState1_ = false, PrevMasterTempoState2_ = false;
    std::int64_t PrevTempoRange1_ = 0, PrevTempoRange2_ = 0;
    float PrevBpm1_ = 0.0f, PrevBpm2_ = 0.0f;
    bool SlipBackGroundPlaying1_ = false, SlipBackGroundPlaying2_ = false;
    // What the labels show (the panels that show them come later).
    juce::String PlaySpeedText1_, PlaySpeedText2_, TempoRangeText1_, TempoRangeText2_, BpmText1_, BpmText2_;
    juce::Colour TempoRangeColour1_, TempoRangeColour2_;
    bool TapEnabled1_ = false, TapEnabled2_ = false;
    // The BPM label's text in its two sizes.
    static juce::AttributedString bpmAttributedText (const juce::String& text, double screenWidth);

    // On-air deck (0 none, 1, 2) and the transition effect's master index.
    int isMaster = 0, transitionMasterDeck_ = -1;
    // Point sync: pending, master/slave deck indexes and their targets (ms).
    bool isPointSync_ = false, isPointSyncAnimation = false;
    int PointMtDeck_ = 0, PointSlDeck_ = 1;
    std::int64_t PointMtTime_ = 0, PointSlTime_ = 0;
    std::int64_t LoopInTime1_ = -1, LoopOutTime1_ = -1, LoopInTime2_ = -1, LoopOutTime2_ = -1;
    // The running loop's length as the loop report last gave it (0: none).
    int LoopNumerator1_ = 0, LoopDenominator1_ = 0, LoopNumerator2_ = 0, LoopDenominator2_ = 0;
    // Sampler pads 1..8 of each deck as the engine last reported them (1
    // on, 0 off), for the pads' panels.
    std::array<std::array<int, 8>, 2> SamplerPadState_ {};
    bool LoopActive1_ = false, LoopActive2_ = false;
    bool &isDisplayPhrase1_ = zoomWaves.isDisplayPhrase[0], &isDisplayPhrase2_ = zoomWaves.isDisplayPhrase[1];
    // The loop panel's halve and double buttons (the panel comes later).
    bool LoopHalveEnabled1_ = false, LoopDoubleEnabled1_ = false, LoopHalveEnabled2_ = false, LoopDoubleEnabled2_ = false;

    using Phrase = waveform::WaveZoomTwinHost::Phrase;
    std::vector<Phrase> &PhraseArray1 = zoomWaves.PhraseArray[0], &PhraseArray2 = zoomWaves.PhraseArray[1];

    // Running time (seconds since 1970) and the minutes the last end
    // recorded.
    double WakeUpTime_ = 0.0, LauncningTime_ = 0.0;
    int lastLaunchMinutes_ = -1;
    // The wall clock (seconds since 1970); tests put a clock of their own.
    std::function<double()> currentTime;

    // ---- timers ------------------------------------------------------------
    std::shared_ptr<ui::Timer> StateConfirmTimer_, LevelMeterTimer_, JogRotationTimer_;
    int stateConfirmTicks = 0, levelMeterTicks = 0;
    void confirmTimer();
    void levelMeterTimer();
    void jogRotationTimer();
    // Starts the 60 Hz jog timer once (the first track load).
    void startJogRotationTimer();

    // ---- deck display (called by the state poll) ---------------------------
    void playBtnState (int state, int deckIndex);
    void cueBtnState (int state, int deckIndex);
    void slipBtnState (bool on, int deckIndex);
    void tempoRangeBtnState (int range, int deckIndex);
    void masterTempoBtnState (bool on, int deckIndex);
    void bpmConfirm (int deckIndex);
    // Shows a BPM on the deck's BPM labels.
    void showBpm (int deckIndex, float bpm);
    void colorSetting (int deckNumber);
    int loudWavePositionPercent (std::int64_t timeMs, std::int64_t totalMs) const;
    void loopStateSetting (int deckIndex, int state, bool redraw);
    void updateLoudWavePhrase (int deckIndex);
    void pointSyncChange();
    // Clears the pending point sync and its button.
    void cancelPointSync();
    // The tempo slider of a deck's tempo panel (0 until the panel exists).
    float tempoSliderValue (int deckIndex) const;

    // ---- life cycle ------------------------------------------------------------
    void activeNotification();
    void foregroundNotification();
    void backgrounNotification();
    void resignActiveNotification();
    void terminateNotification();
    // The blinking load hint of each empty deck.
    void coverArtBlink();
    // The zoom-waveform feed: start runs the current layout's zoom view (in
    // the jog layout only while a jog is touched or a deck loops); stop
    // pauses the views unless the layout keeps them running (the waveform
    // layouts always, the jog layout while touched or looping).
    void startZoomWaveUpdate();
    void stopZoomWaveUpdate();

    // ---- requests of the views -------------------------------------------------
    void btnAutoMixDidPush();
    void presentBrowse (int deckNumber, bool fromDevice);
    void needleSearchPlay (int deckIndex, double fraction);

    // ---- controller events: the browser's and the panels' side --------------
    // (DeckDJSystemNotifyMidi acts on these.) The library browser (null
    // until its screen is made; it is shown when it is the controller this
    // screen presents) and the controller-mode panels of each deck (null
    // until their screens make them; they and the FX-pad panels follow the
    // controller's pages when they are ControllerPagePanel views).
    std::shared_ptr<ui::ViewController> BrowseMain_;
    // The library browser's screen, from its own library (set by the
    // program; unset: presentBrowse opens nothing): makes the root (once,
    // kept in BrowseMain_), readies it for a deck before each presentation
    // and takes each deck's remaining time (ms; deck 1 or 2) from the
    // state poll.
    struct BrowserHooks
    {
        std::function<std::shared_ptr<ui::ViewController>()> make;
        std::function<void (ui::ViewController& root, int deckNumber, bool fromDevice)> prepare;
        std::function<void (ui::ViewController& root, std::int64_t remainMs, int deckNumber)> setRemainTime;
    } browserHooks;
    std::shared_ptr<ui::View> JogWcView1_, JogWcView2_;
    // What the controller's browse knob and load button ask of the browser,
    // set by the browser's screen; unset ones do nothing. Decks are numbered
    // 1 and 2, except for `open` (player id, as presentBrowse takes it).
    struct BrowserMidiHooks
    {
        std::function<void (bool on, int deckNumber)> loadOn;
        std::function<void (bool on, int deckNumber, bool forward)> rotaryOn;
        std::function<void (int value, int deckNumber)> rotaryValue;
        // Opens the browser for the deck (unset: presentBrowse).
        std::function<void (int player, bool fromDevice)> open;
        // A controller this screen presents that is a browser page, or a
        // navigation controller whose top is one: the knob leaves it.
        std::function<bool (const ui::ViewController& presented)> isBrowserPage;
        // What the browser presents is the share screen (a navigation
        // controller whose first controller is the share menu).
        std::function<bool (const ui::ViewController& presented)> isShareScreen;
    } browserMidiHooks;

    // ---- settings changes, panel sliders, closing the panels, shared files ----
    // Observed from start-up: the settings screens' changes and the panels'
    // trim and sampler-volume sliders.
    void observePanelNotifications();
    // The decks' colours: the fixed deck colours, or in cover-art mode the
    // dominant colour of a deck's artwork; on the information bar, the jog
    // rings and the crossfader.
    void coverArtOnOff();
    void jogAnimationOnOff();
    // The waveform colour setting to the overviews, the zoomed waveforms'
    // data and the zoom views.
    void waveColorChange();
    // The zoom mode for a waveColor setting: 0 and 1 swap, others stay.
    static int zoomColorMode (int waveColorSetting);
    // A panel's trim slider moved (user info "value", "deck": 1 deck 1,
    // anything else deck 2) and the sampler volume of both decks ("value"):
    // stored for the next start and shown on the panels that have them.
    void trimVolumeSlider (const platform::Notification& notification);
    void samplerVolumeSlider (const platform::Notification& notification);
    // The sampler page of the deck's controller-mode panel (deck 1, else 2).
    void samplerUpdate (int deckNumber);
    // Closes every side panel of both decks (the tutorial starts).
    void closeVariousPanel();
    // A file opened with the program (a file URL or an absolute path): the
    // browser is brought up (what is presented over the screen dismissed
    // first) and the file imported.
    void shareData (const juce::String& url);
    // Imports an audio file into the "Files" folder and the library: copied
    // under its own name, the original kept; an unsupported name or a file
    // that is no readable audio file (a folder, a link) gives caution 1011, a name already there 1021 (both only while the browser
    // exists), a failed copy nothing.
    void addShareData (const juce::String& url);
    // The browser's import (the screen's import and the browser's file
    // list), set by the browser's screen; unset: the screen's own import.
    std::function<void (const juce::String& url)> browserAddShareData;
    // The file an opened URL names (a file URL or an absolute path; none
    // for other URLs) and its name, the URL's last path component.
    static juce::File sharedFileOf (const juce::String& url);
    static juce::String sharedFileName (const juce::String& url);
    // The name is a plain file name (not empty, not "." or "..", no path
    // separator or control character) with an importable audio extension.
    static bool isImportableName (const juce::String& name);
    // The importable audio extensions (lower case, without the dot).
    static juce::StringArray importExtensions();
    // The import's target: `folder` + "/" + name, or none when the name is
    // not a plain file name (it would leave the folder).
    static juce::File importTarget (const juce::File& folder, const juce::String& name);

    // ---- performance panels' sliders: mixer, sampler volume, compact panel ----
    // Each deck's performance panels by panel number, eight slots (null
    // while a panel is not made): 0 the EQ panel, 1 the hot-cue panel, 2
    // the loop panel, 6 the sampler panel. Made with the compact-controller
    // panels and the performance headers in the first layout pass
    // (createPerformancePanels).
    std::vector<std::shared_ptr<ui::View>> PerformancePanelArray1_, PerformancePanelArray2_;
    // The compact-controller panel of each deck shows the trim (true) or
    // the sampler volume.
    bool TikoMixerTrimOn1_ = false, TikoMixerTrimOn2_ = false;
    void createPerformancePanels();
    // Where a deck's performance panels lie in the current layout (root
    // view points).
    ui::Rect performancePanelPlace (int deckNumber) const;
    // The strips' performance and controller buttons.
    std::shared_ptr<class DeckButton_PerfAndCtrl> DeckBtnPerfAndCtrl;
    // A deck's panels (deck 1 or 2; null when not made).
    class PerformanceEQView* eqPanel (int deckNumber) const;
    class PerformanceSamplerView* samplerPanel (int deckNumber) const;
    class PerformanceTikoView* tikoPanel (int deckNumber) const;
    class PerformanceHotCueView* hotCuePanel (int deckNumber) const;
    class PerformanceLoopView* loopPanel (int deckNumber) const;
    PerformanceHeaderView* performanceHeader (int deckNumber) const;
    // The XY effect panel (slot 4) and pad effect panel (slot 5) of a deck.
    class PerformanceFxXyView* xyPanel (int deckNumber) const;
    class PerformanceFxPadView* fxPadPanel (int deckNumber) const;
    // Each deck's XY pad state, kept here so it outlives the panel's views:
    // the last x and y sent (0 after a release), hold, the chosen beat and
    // colour effect list positions (colour: XyPadCfx1_/2_), the trail of dots
    // (oldest first) and whether the next touch counts a usage event.
    float XyPadXval1_ = 0.0f, XyPadXval2_ = 0.0f, XyPadYval1_ = 0.0f, XyPadYval2_ = 0.0f;
    bool XyPadHold1_ = false, XyPadHold2_ = false;
    int XyPadFx1_ = 0, XyPadFx2_ = 0;
    std::vector<std::shared_ptr<ui::View>> XyPadPointArray1_, XyPadPointArray2_;
    bool isGaComboFxSend1_ = false, isGaComboFxSend2_ = false;
    // The deck's colour (coverArtColor1_ / 2_, deck 1 or else 2) on its
    // panels: the deck number of the EQ, hot-cue, loop, sampler and
    // compact-controller panels, the header's borders and the compact-
    // controller panel's border.
    void colorPerformancePanels (int deckNumber);

    // ---- engine access (null without a facade or a UI player) ---------------
    djplay::UiPlayer* player (int deckIndex) const;
    vqxfrm::IDjPlayerState* deckState (int deckIndex) const;
    vqxfrm::DjMixerUnit* mixer() const;
    std::uint32_t playMode (int deckIndex) const;

    // ---- engine events ---------------------------------------------------------
    void loadedTrackChanged (int deck, const AudioID& id, const juce::String& url) override;
    void updateSliderPos (int slider, float pos) override;
    void updateDeckButtonState (int deck, int buttonId, int state) override;
    void updateDeckButtonPressed (int deck, int buttonId, bool pressed) override;
    void updatePadButtonPressed (int deck, int padEventId) override;
    void updateJogZoomWaveView (int deck, bool show) override;
    void notifyUpdatePadFx (int deck) override;
    void notifySyncWaveRange (int deck) override;
    void notifyUpdateBeatGrid (int deck) override;
    void notifyChangeRecordingState (bool recording, const juce::String& filePath, int result) override;
    void notifyUpdateRecordingTime (int seconds) override;
    void updateLoopPoint (int deck, int in, int out, int total, bool active, int numerator, int denominator) override;
    void updateCurrentCuePoint (int deck, int in, int out, int total) override;
    void updateHotCue (int deck, int hotCue, int in, int out, int colour) override;
    void updatePhrase (int deck, bool clear, int count, int genre, int phraseId, int startPos, int songEndPos) override;
    void updatePointSync (int masterDeck, int masterPointMs, int slaveDeck, int slavePointMs) override;
    void notifyEndAutoCrossFaderControl() override;
    void notifyChangeConnectedDevice (const juce::String& name, bool connected) override;
    void notifyDetectOtherDevice (const juce::String& name) override;
    void notifyChangeAudioRouting() override;
    void notifyMidiNote (int elementCode, bool on, int player) override;
    void notifyMidiCC (int elementCode, int value, int player) override;
    void onZoom (int count, int shift0, const int* const* arrays0, int shift1, const int* const* arrays1) override;
    void onZoom (int deck, int shift, const int* const* arrays, int count) override;
    void onZoomPos (int deck, const int* positions, int count) override;
    void notifyFWUpdateStatus (int status) override;
    void notifyFWUpdateProgress (float progress) override;
    void notifyFWVersion (int version) override;
    void notifyPlayPositionEdgeReached (int deck) override;

    // ---- analysis results ------------------------------------------------------
    bool respondsTo (Operation operation) const override;
    void updateWholewaveData (const AudioID* id, const std::int32_t* allMax, const std::int32_t* allMin,
                              const std::int32_t* colorMax, const std::int32_t* low, const std::int32_t* mid,
                              const std::int32_t* high, std::int32_t validCount, std::int32_t totalCount) override;
    void updateAnalyzeData (const AudioID* id, std::int32_t bpm, const juce::String& key, float gain, float peak) override;
    // Whether the result's track is the one deck `deckIndex` holds.
    bool resultBelongsTo (const AudioID& id, int deckIndex) const;

    // ---- centre panel and deck sliders -----------------------------------
    // The centre panel (JogcView_; null before the views are loaded).
    JogcView* centrePanel() const;
    // The tempo sliders', jump zones' and fills' handler.
    DeckSlider_Common DeckSliderCommon { *this };
    // The automix crossfade the crossfader glides a tempo through: running
    // (cleared by a user's crossfader move), the crossfader value at its
    // start, the incoming deck (0 or 1) and the tempo-slider offset glided
    // from (0: no glide).
    bool isAutoCrossFilter = false;
    float startPositionofFlader = 0.0f, endPositionofFlader = 0.0f, tempoSliderValuePerAutomix = 0.0f;
    // The crossfader arrived at an end (once per arrival): passed to the
    // automix's handler, which starts the deck at that end while an automix
    // plays; nothing without one.
    void dragCrossFaderToEdgeWithValue (double value);
    std::function<void (double)> crossFaderEdgeHandler;
    // ---- jog wheels: touches, scratch flags, load animation ----------------
    // The jog layout's wheels (null until the first layout pass built them
    // in the stand-in's place).
    JogbView* jogWheels() const;
    void createJogViews();
    // A scratch gesture runs on the deck's wheel (set by the wheel view).
    bool Scratching1_ = false, Scratching2_ = false;
    // The deck's wheel (or zoom lane) is touched.
    bool &isScraching1_ = zoomWaves.isScraching[0], &isScraching2_ = zoomWaves.isScraching[1];
    // Deck 2 has no track to restore at start (deck 1's load animation then
    // lifts the launch cover).
    bool isNoneStartupSongInfo2_ = false;
    // Touches that reach the screen's view: touch-down and lift on a wheel.
    void touchesBegan (const ui::TouchSet& touches);
    void touchesEnded (const ui::TouchSet& touches);
    void touchesCancelled (const ui::TouchSet& touches);
    // The decks' load animation (it colours the centre panel's crossfader).
    std::unique_ptr<waveform::DeckLoadAnimation> DeckLoadAnimation_ = makeLoadAnimation();
    std::unique_ptr<waveform::DeckLoadAnimation> makeLoadAnimation();
    // ---- track loading and the engine's events -----------------------------
    // Decks are numbered 1 and 2 here, except in the engine's events (index
    // 0 or 1). A deck's record is set while its track is being loaded or is
    // loaded, and archived under DECK1_SONGINFO / DECK2_SONGINFO for the
    // next start.
    std::shared_ptr<db::BrowseSongInfo> SongInfo1_, SongInfo2_;
    // Play-after-load request of each deck's last load.
    bool autoPlayFlag1_ = false, autoPlayFlag2_ = false;
    // The decks are being restored at start-up.
    // (Deck 2 having nothing to restore is isNoneStartupSongInfo2_ above.)
    bool isStartupLoad = false;

    // A track chosen in the browser: loaded as selectSongReflect does; a
    // started load counts for the rating prompt (and tells a running automix
    // that the user loaded by hand).
    bool selectSongReflectFromBrowse (int deckNumber, std::shared_ptr<db::BrowseSongInfo> song, bool playFlag);
    // Loads `song` on the deck: clears the deck's display, has a streamed
    // track fetched first when it must be (true: the fetch was asked for,
    // the load follows when it ends), stores the record and hands it to the
    // engine. False for deck 0 or when the engine refused (the deck then
    // shows its tap-to-load label).
    bool selectSongReflect (int deckNumber, std::shared_ptr<db::BrowseSongInfo> song, bool playFlag);
    // Empties the deck's display for a load (the engine's track unloaded);
    // a failed load shows the tap-to-load label instead of the title.
    void deckUnloadToLoad (int deckNumber, const db::BrowseSongInfo* song, bool loadFailed);
    // Sets the header logo for the decks' two records (null: a local track).
    void loadSongTypeJudgment (const db::BrowseSongInfo* song1, const db::BrowseSongInfo* song2);
    // The header logo's image name for two records: a streaming service's
    // logo while one deck holds its tracks and the other a local track or
    // one of the same service, else the product's.
    static juce::String headerLogoName (const db::BrowseSongInfo* song1, const db::BrowseSongInfo* song2);
    // True when the streaming side must fetch the track first (and has been
    // asked to); service 0 SoundCloud, 1 Beatport.
    bool isNeedDownload (int serviceID, const std::shared_ptr<db::BrowseSongInfo>& song, int deckNumber, bool playFlag);
    // The deck's demo track (audio type 8, kind 1, unique id = deck number)
    // and the record stored for the deck (null when none or unreadable).
    static std::shared_ptr<db::BrowseSongInfo> demoSongInfo (int deckNumber);
    static std::shared_ptr<db::BrowseSongInfo> storedSongInfo (int deckNumber);

    // The streaming side's fetch of a deck's track (player number = deck).
    void loadStreamingFile (unsigned playerNumber, const std::shared_ptr<const db::BrowseSongInfo>& song, bool playFlag) override;
    void willStartDownloadWithPlayerNumber (unsigned playerNumber) override;
    void didEndDonwloadWithPlayerNumber (unsigned playerNumber) override;
    void progressWithPlayerNumber (unsigned playerNumber, double progress) override;

    // The engine's load (the facade's selectSongReflect: 0 taken, -1
    // refused); tests may put another.
    std::function<int (int deckIndex, const AudioID& id, const juce::String& path, int mode)> engineLoad;

    // What parts outside the deck screen do when a track loads: the
    // browser's view of the loaded tracks (engine index, identity) and the
    // rating prompt's load count. Each is set by its owner; unset ones do
    // nothing.
    struct LoadHooks
    {
        std::function<void (int deckIndex, const AudioID& id)> browserTrackChanged;
        std::function<void()> countSongForRating;
    } loadHooks;

    // The deck views a load or an emptied deck changes, each reached when
    // called (a view not made yet is skipped). Decks are numbered 1 and 2.
    // The jog's cover-art size (empty without the jog wheels: the art is
    // kept as it is); the placeholder art of an empty deck on the jog; the
    // deck colour of the rings and of the crossfader's side.
    ui::Size jogCoverArtSize (int deckNumber) const;
    void showPlaceholderArt (int deckNumber, const ui::Image& placeholder);
    void showDeckColour (int deckNumber, juce::Colour colour);
    // The monochrome art made small before the load animation grows it.
    void prepareLoadAnimation (int deckNumber);
    // The centre panel: the play button's flashing, the crossfader's fills
    // redrawn (engine index), the crossfader and transition buttons
    // unlocked after an automatic crossfade, whether the user has the
    // transition effect armed.
    void flashPlayButton (int deckNumber, bool flashing);
    void redrawCrossFaderFill (int deckIndex);
    void unlockCrossFader();
    bool transitionSelected() const;
    // The BPM edit panel's buttons.
    void enableBpmEdit (int deckNumber, bool enabled);

    // ---- automix: the manager's side of a load, mix points ------------------
    // The automix's side of a load, pointed at the automix manager when it
    // is attached (attachAutoMix); unset: no automix runs (a test may put
    // its own).
    struct AutomixHooks
    {
        std::function<bool()> playing;
        // The user loaded a track on that deck by hand.
        std::function<void (int deckNumber)> manualLoad;
        std::function<void()> stop;
        std::function<int()> nextMixLength;
        std::function<int()> timingType;
        std::function<bool()> transitionOn;
        // Chooses and applies the next transition effect (automix's random
        // choice), and switches the transition effect on, or off when the
        // automix uses none.
        std::function<void()> applyTransition;
        std::function<void (bool on)> transitionOnOff;
        std::function<void (int from, int toDirection, int beats)> startAutoCrossFaderControl;
        // The mix point of the loaded track: by its last hot cue (timing 2)
        // or its phrases.
        std::function<void (const AudioID& id, int deckIndex, int timing)> mixPoint;
    } automixHooks;
    // Points the hooks above at the manager (null: those hooks unset
    // again). The application's manager attaches itself when it is made;
    // it outlives the screen's use of it.
    void attachAutoMix (AutoMixManager* manager);
    AutoMixManager* autoMix_ = nullptr;
    // The automix's state the load reads and writes.
    int mixLengthForDeck1 = 0, mixLengthForDeck2 = 0, delyTransitionDirect_ = 0, automixMasterDeck_ = 0, autoMixPlayingEndStep_ = 0;
    bool needDelyTransition_ = false, isAutomixFirstLoad_ = false, hasSendFlag1_ = false, hasSendFlag2_ = false,
         userSettingDefault = false;
    // Each deck's mix point: the play position (ms) at which the crossfade
    // away from it starts.
    int triggerBeforeEndForDeck1 = 0, triggerBeforeEndForDeck2 = 0;
    // A run starts: the mix points and lengths of the tracks on the decks.
    void initAutomixAutoCrosFaderTime();
    // The deck's mix point (engine index 0 or 1; another changes nothing):
    // its mix length before the track's last cue (none: the default point),
    // or from its phrases for timing 0 (middle) and 1 (latter half).
    void getHotCueList (const AudioID& id, int deckIndex);
    void getPhrasePoint (const AudioID& id, int deckIndex, int timing);
    // The point less `beats` at the deck's output BPM (120 below 1 BPM), not
    // below 0; and the deck's default mix point, 10 s before its end.
    int getMixTime (std::int64_t pointMs, int deckIndex, int beats) const;
    int defaultAutomixTimming (int deckIndex) const;
    // Their arithmetic, for any deck. phraseMixPoint gives -1 for a timing
    // that phrases do not place; mixAt mixes at a phrase start (ms).
    static int mixTimeAt (std::int64_t pointMs, int beats, float outputBpm);
    static int defaultMixPoint (std::int64_t lengthMs);
    static int phraseMixPoint (int timing, std::int64_t lengthMs, const std::vector<Phrase>& phrases,
                               const std::vector<std::uint64_t>& beatList, const std::function<int (std::int64_t)>& mixAt);
    // Switches the transition effect on; off stops it only while it runs.
    void transitionOnOff (bool on);

    // ---- automix: the run's first loads and the automatic crossfade ---------
    // Started while both decks are heard, the run waits until one of them is
    // no longer heard.
    bool isWaitAutomix_ = false;
    // Set when the screen is made and at each automix start.
    bool autoInitFlag_ = true;
    // A run starts: loads the decks that are not heard (the waiting run
    // does so from the state poll).
    void ChangeAutoMixPlayingState();
    // The state poll's automix steps: a crossfade started at the master's
    // mix point, the run's end at the last track's end, a waiting run's
    // first loads.
    void automixConfirm();
    // Locks the crossfader and the transition controls, toggles the
    // incoming deck's beat sync and has the bridge's automix driver move
    // the crossfader toward `direction` (engine index) over `beats` beats of
    // the outgoing deck. Nothing started (no deck there or no track on it):
    // the controls are unlocked again.
    void startAutoCrossFaderControl (int unused, int direction, int beats);
    // The driver's end: the controls unlocked, the next track loaded onto
    // the deck faded out.
    void automixCrossFadeEnded();
    // The automix stopped: the controls a crossfade locked come back unless
    // the driver still moves the crossfader (its end unlocks them).
    void automixStopped();
    // Deck 1 or 2 is now fully on (the crossfader at its edge).
    void dragCrossFaderToPlay (int deckNumber);
    // Toggles deck i's beat sync when its library BPM and the other deck's
    // output BPM lie within 10 %.
    void setBeatSyncFun (int deckIndex);
    void checkTransitionButton (bool selected);
    // The crossfader slider's value (0 without the centre panel).
    float crossFaderValue() const;
    bool isBeatSynced (int deckIndex) const;
    // The transition effect for a crossfade: applied when the automix uses
    // one, else a running one stopped.
    void updateTransitionFXOnOff();
    // The first loads of a run with channel 0 / 1 heard or not; false: both
    // heard, nothing loaded.
    bool automixFirstLoads (bool deck1Heard, bool deck2Heard);
    // The automix menu (an AutomixMenuViewController), made on first use
    // and kept; the header's automix button presents it full screen.
    std::shared_ptr<ui::ViewController> automixNavi;
    void presentAutomixMenu();

    // Engine events' state: the recording's on-air cue state, the
    // four-channel output and the output device's name, the waveform drag
    // flags, the open tutorial.
    std::uint16_t onAir = 0;
    bool AudioOutputCh4_ = false;
    juce::String audioDeviceName_;
    bool isWaveViewMove1_ = false, isWaveViewMove2_ = false;
    std::shared_ptr<ui::View> tutorialView_;
    // The tutorial's driver, made when a tutorial first starts and kept for
    // the process: it hears every reported control position and, while a
    // tutorial is open, every pad event.
    struct TutorialInput
    {
        virtual ~TutorialInput() = default;
        virtual void setCtrlValUpd (int sliderId, float position) = 0;
        virtual void padPressed (int deck, int padEventId) = 0;
    };
    std::shared_ptr<TutorialInput> tutorialHelper_;
    // The open tutorial's part in a controller connection change (the
    // tutorial view implements it).
    struct TutorialConnection
    {
        virtual ~TutorialConnection() = default;
        // True when the tutorial holds the change back: it asks the user and
        // applies the change itself on confirmation.
        virtual bool holdConnectionChange (const juce::String& name, bool connect) = 0;
        // A compact controller is now connected: the tutorial ends.
        virtual void compactControllerConnected() = 0;
    };
    void zoomWaveViewMove (bool move);
    void SyncAnimationEnd() {}
    // Removes the launch cover once a deck has its start-up track: deck 2
    // always, deck 1 only when deck 2 has none to restore.
    void liftLaunchCover (int deckNumber);

    // ---- remote control and usage counters ------------------------------------
    // The media remote-control centre and the usage counters belong to the
    // application shell above this screen; its main object installs them.
    // Unset: nothing is published or counted.
    struct ShellHooks
    {
        // Publishes deck 1 or 2 as the now-playing track and selects it for
        // the remote commands; the selected deck (true: deck 1).
        std::function<void (int deckNumber)> remoteControllerAddSongInfo;
        std::function<bool()> isRemotePlayControllerDeck1;
        // Counts one usage event (category, action, label; "Launch Min"
        // stores the value): true when the counter file was written.
        std::function<bool (const juce::String& category, const juce::String& action, const juce::String& label,
                            std::int64_t value)>
            saveUsageEvent;
        // The stored counters of a category (an object of action to
        // number; void when none).
        std::function<juce::var (const juce::String& category)> usageCounters;
        // Opens the tutorial over this screen (the settings menu's
        // "Tutorial" row).
        std::function<void()> openTutorial;
    } shellHooks;
    void remoteControllerAddSongInfo (int deckNumber);
    // True without a remote-control centre (deck 1 is selected at first).
    bool isRemotePlayControllerDeck1() const;
    // The now-playing information follows the remote-controlled deck while
    // it holds a track (every state poll).
    void nowPlayingFollowsRemoteDeck();
    // The crossfader at exactly -1 (+1) with deck 1 (2) playing publishes
    // that deck.
    void nowPlayingFollowsCrossFader (float value);
    // Leaving the foreground: when the remote-controlled deck stands and the
    // other one plays, the other one is published.
    void nowPlayingHandOver();
    bool saveUsageEvent (const juce::String& category, const juce::String& action, const juce::String& label,
                         std::int64_t value);
    // Whether the deck (index) plays as the remote control sees it: its
    // play mode, the slip bit aside, is 0x110.
    bool remoteDeckPlays (int deckIndex) const;

    // ---- live display on the panels, the on-air list, the launch counter ----
    // (JogMainViewControllerDisplay.cpp) What the state poll and the jog
    // timer write on the views other screens made; a view not made yet is
    // skipped. Deck indexes 0 and 1.
    // Play button (play state 0-4) and cue button (with whether the deck has
    // a cue point) of the centre panel; the BPM edit panel's TAP button,
    // enabled while the deck plays and has beats.
    void showPlayState (int deckIndex, int state);
    void showCueState (int deckIndex, int state, bool hasCue);
    // The deck's BPM text (in its two sizes) and speed text on the BPM edit
    // panel.
    void showBpmOnPanels (int deckIndex);
    void showPlaySpeedOnPanels (int deckIndex);
    // The count labels of the jog wheels and the horizontal waveforms.
    void showCountOnPanels (int deckIndex);
    // The count labels of the current layout flash for 1 s; the flag
    // isPointSyncAnimation is set until the flash ends.
    void countdownAnimation (int mode);
    // The deck's scratch or jog-search state changed: its zoom waveform of
    // the jog layout shown while scratching, the ring marker's look.
    void showScratchState (int deckIndex, bool scratching);
    // Which touch areas take touches while a performance panel is shown.
    void gatePanelTouches (int deckIndex);
    // The loop state on every zoom view (deck index, active).
    void showLoopOnZoomViews (int deckIndex, bool active);
    // A point sync with the on-air deck as master in the set sync kind
    // (the information bar's button, the controller's phrase-sync button):
    // when it starts, the point-sync button and label show it and the effect
    // controller's flag and lamp are lit; false when it did not start.
    bool startPointSync();
    // Coming on screen: a deck's title that was scrolling scrolls on from
    // where it was (lblScrollTime), its scroll label fitted to the title.
    void restartTitleScrolls();
    // An analysed key on the information bar, faded at its end when it is
    // wider than its label.
    void showKey (int deckIndex, const juce::String& key);

    // The tracks heard during the running recording, in on-air order: the
    // title ("Track Unknown" when none), the artist ("Artist Unknown") and
    // the recording time as "hh:mm:ss" ("No Time" while the header shows
    // none). Emptied when a recording starts; the cue sheet is made from it.
    struct OnAirEntry
    {
        juce::String title, performer, index;
    };
    std::vector<OnAirEntry> onAirArray;
    int onAirLastDeck = -1;
    juce::String onAirLastTrack;
    // Every 0.5 s while recording: a deck whose channel comes on air is
    // added, unless its track on that deck is the last entry.
    std::shared_ptr<ui::Timer> onAirTimer_;
    void onAirTimer();
    // A recording started (the list emptied, the timer started) or stopped
    // (the timer stopped, the list kept).
    void startOnAirList();
    void stopOnAirList();

    // The launch counter of the questionnaire guidance, a settings entry
    // raised by one at the first appearance (text of a whole number).
    static constexpr const char* kQuestionnaireCounterKey = "QUESTIONNAIRE_NUM_TO_DISPLAY";
    void raiseQuestionnaireCounter();
    // ---- end of the live display ----------------------------------------------

private:
    // The steps of the engine's report: a deck with a track (with the
    // automix's continuation and the late-arrival check) or an emptied one.
    void trackLoaded (int index, const AudioID& id);
    void trackEmptied (int index);
    void continueAutomix (int deckIndex, const AudioID& id);
    void lateArrival();
    // The deck's beat list read again from its UI player.
    void readBeats (int deckIndex);
    // The jog layout's zoom waveform shown over the deck's overview, or the
    // overview again (engine index; others do nothing).
    void showJogZoomWave (int deckIndex, bool show);
    // The zoom views of every layout that exist.
    std::vector<waveform::WaveZoomTwinView*> zoomViews() const;
    // Whether a deck shows its streaming download.
    bool streamingFetchShown (int deckNumber) const;
    // Shows or hides a deck's download display (and, with the overview,
    // the overview the other way).
    void showStreamingFetch (int deckNumber, bool shown, bool withOverview);

public:

    ~JogMainViewController() override;

    // Appearance (the window calls them when it is first made key).
    void viewWillAppear (bool animated) override;
    void viewDidAppear (bool animated) override;
    void viewWillDisappear (bool animated) override;

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;

private:
    class RootView;
    class Backdrop;
    friend class RootView;
    friend class DeckDJSystemUpdateCUE; // the zoom views of every layout
    JogMainViewController();

    // The layout passes: geometry (once), then contents and the stored
    // layout (once each).
    void viewWillLayoutSubviews();
    void viewDidLayoutSubviews();
    void registerDefaultsAndPads();
    void createViews();
    void observeNotifications();
    void startupRestore();
    void confirmDeck (int deckIndex);
    void startEndBlink (int deckIndex);
    void pulseJog (int deckIndex);
    void closeDisplaySelectPullDown();
    bool informationBarBuilt() const;

    djplay::DJSystemFunction* DJSystemFunction_ = nullptr;
    djplay::DJSystemFunctionDelegate* commandDelegate = nullptr;
    shell::ScreenGeometry geometry_;
    double insetTop = 0.0, insetLeft = 0.0, insetBottom = 0.0, insetRight = 0.0;
    std::vector<std::uint64_t> beats[2];
    std::shared_ptr<ui::View> outSafeAreaLeftView, outSafeAreaRightView, outSafeAreaLeftView1, outSafeAreaRightView1,
        bottomInsetView;
    bool geometryDone = false, contentsDone = false, layoutModeDone = false, appearedOnce = false, timersPending = false;
    // The running legs of each empty deck's load-hint blink (reset: it stops).
    std::array<std::shared_ptr<std::function<void (double)>>, 2> blinkLegs, endBlinkSteps;
    int contentBuildCount = 0;
};

} // namespace deck
