#pragma once

#include "DJSystemFunctionCallBack.h"
#include "TrackTable.h"

#include <memory>

namespace djengine
{
class DjEngineIF;
}

namespace djplay
{

class DeckLibraryAdapter;
class UiManager;
class UiPlayer;

// The screens' one way to the engine's decks: each operation calls a deck's
// UI player, posts it a command message, or calls the deck through the
// engine facade with the UI player's client. It owns the UI manager and the
// callback object (whose delegate is the main screen), and the table of the
// tracks it loaded.
//
// Threads: message thread. Destroy before the engine facade: the UI players
// leave their decks first.
class DJSystemFunction
{
public:
    explicit DJSystemFunction (djengine::DjEngineIF& engine);
    virtual ~DJSystemFunction();

    UiManager& getUiManager() const noexcept { return *manager; }
    DJSystemFunctionCallBack& getCallBack() const noexcept { return *callback; }
    TrackTable& getTrackTable() noexcept { return tracks; }
    UiPlayer* getPlayer (int deck) const noexcept;

    // Loads a track: 0 when the deck took it, -1 without a UI player or when
    // the deck refused. Mode 0 a user's load, 1 automix without starting, 2
    // automix starting once loaded. The grid, hot cues, gain and key come
    // from the track's information; an unanalysed library track plays at
    // unity and takes grid, gain and key when its analysis ends. The answer
    // to the screens is loadedTrackChanged.
    int selectSongReflect (int deck, const AudioID& id, const juce::String& path, int mode);
    void toggleMasterTempo (int deck);
    void needleSearch (int deck, int positionMs);
    // Point sync: deck number 1 or 2 is the master; the other deck is
    // placed so that its next sync point (mode 0 phrase, 1 hot cue) meets
    // the master's. 0 synchronised, -1 otherwise.
    int pointSync (int masterNumber, int mode);
    // The screen's tempo slider, -1..1 (minus is faster).
    void setTempoSlider (int deck, float position);
    // The auto-loop pad's length becomes the deck's loop: 0 posted, -1 for
    // an empty pad or a length without a code.
    int setAutoLoopBeat (int deck, int pad);
    void setPadMode (int deck, int mode);
    // The deck's zoomed-waveform view is `columns` display columns wide
    // (device pixels): the holder's frame is rebuilt at that size when it
    // changes.
    void setWaveViewSize (int deck, int columns);
    // Beats from the play position to the next hot cue (mode 1) or phrase
    // change (mode 0) for the jog's countdown; -1 for none.
    int jogRotationTimer (int deck, int mode);
    // The BPM tap: the deck's grid made steady at the tapped tempo; the
    // result of the grid edit, -1 without a deck (caution 1019 over beats
    // outside 40..499 BPM).
    int beatTap (int deck, float bpm);
    // After a BPM edit of the deck's grid: the track `id` at `path` keeps
    // the edited grid where its grid is looked up again (the table of
    // loaded tracks) and its library row takes the edited BPM, so that a
    // later analysis report or load brings the edit back, not the grid it
    // had. Nothing without the deck's grid, a complete identity or a path.
    // (The analysis file takes the grid from the UI player's own store.)
    void updateBpmAndSongStruct (int deck, const AudioID& id, const juce::String& path);
    // Mixer positions from the screens (slider positions -1..1), through the
    // components the controllers use: trim and fader send only a change,
    // the isolator bands always send.
    void setTrim (int channel, float value);
    void setChannelFader (int channel, float value);
    void setIsolatorHigh (int channel, float value) { setIsolator (channel, 0, value); }
    void setIsolatorMid (int channel, float value) { setIsolator (channel, 1, value); }
    void setIsolatorLow (int channel, float value) { setIsolator (channel, 2, value); }

    // A finger on the zoom waveform while the deck's slicer is on: touch
    // plays `slot` (below the slicer's slot count), release lets it go.
    // Nothing happens for an index above 1 or a deck without a slicer.
    void touchTwinWave (int deck, int slot, bool touch);
    // Whether the deck's loaded track has a non-empty grid that can be read
    // without waiting (the grid's lock is only tried).
    bool confirmGridEdit (int deck) const;

    // A posted command message (kind 3) to a deck's UI player.
    bool postCommand (int deck, int code, int value, int param);

private:
    void setIsolator (int channel, int band, float value);

    static constexpr int kLibraryDecks = 2;

    std::unique_ptr<DJSystemFunctionCallBack> callback;
    std::unique_ptr<UiManager> manager;
    TrackTable tracks;
    // Each deck's analysis and prepared-data manager (installed on the
    // deck's loader while the facade lives).
    std::unique_ptr<DeckLibraryAdapter> libraryAdapters[kLibraryDecks];
};

} // namespace djplay
