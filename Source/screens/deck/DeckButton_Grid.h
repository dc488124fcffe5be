#pragma once

namespace deck
{

class DeckZoomWaves;
class HorizontalWaveView;
class VerticalWaveView;

// The beat-grid buttons of both decks: the grid button opens or closes the
// deck's panel of SET (the beat nearest the play position becomes a
// downbeat exactly there) and RESET (the analysed grid back). Deck numbers
// are 1 and 2; any number other than 1 means deck 2.
//
// Threads: the main thread only.
class DeckButton_Grid
{
public:
    static constexpr int kCautionNoBeats = 1007, kCautionDemoTrack = 1020;

    explicit DeckButton_Grid (DeckZoomWaves& waves) : waves (waves) {}

    void setHorizontalView (HorizontalWaveView* view) { horizontal = view; }
    void setVerticalView (VerticalWaveView* view) { vertical = view; }

    void btnGridDidPush (int tag);
    void btnGridSetDidPush (int tag);
    void btnGridResetDidPush (int tag);
    void gridEditConfirm (int deckNumber);
    bool isDemoTrackCaution (int deckNumber);

private:
    DeckZoomWaves& waves;
    HorizontalWaveView* horizontal = nullptr;
    VerticalWaveView* vertical = nullptr;
};

} // namespace deck
