#pragma once

#include "DeckButton_Grid.h"
#include "DeckZoomWaves.h"
#include "HorizontalWaveView.h"

#include "Source/DJSystemFunction/UI/DJSystemFunctionDelegate.h"
#include "Source/Platform/UI/ViewController.h"
#include "Source/screens/shell/SizeCompatibility.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace djplay
{
class DJSystemFunction;
}

namespace deck
{

// The deck screen: the one view controller that is the window's root for
// the life of the process. It holds the engine facade (not owned: the
// application main object makes and deletes it), hears the engine's events
// as the facade's delegate, and keeps the per-deck state its views read.
//
// Its first layout pass computes the screen geometry (the area inside the
// safe area and the 16:9 box in it) before any of its views is laid out, so
// that the design-space conversions have values to scale by.
//
// While a command screen also runs, every engine event goes on to it
// (setCommandDelegate), so the two see the same events.
//
// Threads: the main thread only, except sharedInstance (any thread).
class JogMainViewController : public ui::ViewController, public djplay::DJSystemFunctionDelegate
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
    // Zoom-waveform widths of the horizontal and jog layouts (points).
    float m_Hwidth = 0.0f, m_HdataWidth = 0.0f, m_Jwidth = 0.0f, m_JdataWidth = 0.0f;
    // The insets the layout pass takes (the desktop has none; tests set them).
    void setSafeAreaInsets (double top, double left, double bottom, double right);

    // ---- layout mode and hardware ---------------------------------------
    std::uint64_t DisplayMode_ = 0;
    std::int64_t ConnectDeviceType_ = 0;
    bool isChangeOrientationMask_ = false;

    // ---- per-deck state --------------------------------------------------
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

    // ---- zoom waveforms: their state and views, the grid buttons --------
    DeckZoomWaves zoomWaves { *this };
    DeckButton_Grid DeckBtnGrid { zoomWaves };
    // Builds the horizontal waveform panel once, on the first layout pass
    // (its design rectangles need the geometry; nothing before).
    void createWaveViews();

    // A file another application handed over: kept for the library browser
    // to import (its screen comes with the browser).
    void shareData (const juce::String& url);
    const juce::StringArray& getPendingSharedFiles() const { return pendingSharedFiles; }

    // ---- engine events (passed on to the command screen) ----------------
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
    void notifyUpdateRecordingTime (int ms) override;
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

    ~JogMainViewController() override;

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;

private:
    class RootView;
    JogMainViewController();

    // Before the views are laid out: the screen geometry from the window's
    // size and the safe-area insets.
    void computeGeometry();

    djplay::DJSystemFunction* DJSystemFunction_ = nullptr;
    djplay::DJSystemFunctionDelegate* commandDelegate = nullptr;
    shell::ScreenGeometry geometry_;
    double insetTop = 0.0, insetLeft = 0.0, insetBottom = 0.0, insetRight = 0.0;
    std::vector<std::uint64_t> beats[2];
    juce::StringArray pendingSharedFiles;
    std::shared_ptr<ui::View> outSafeAreaLeftView, outSafeAreaRightView;
};

} // namespace deck
