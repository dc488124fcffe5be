#pragma once

#include "Source/waveform/views/WaveZoomTwinView.h"

#include <array>
#include <vector>

namespace deck
{

class DeckZoomWaves;

// Between the deck screen's zoom callbacks and its five zoom views: picks
// the view of the current layout and controller, hands it each frame (the
// arrays are the bridge's, read during the call), hides the matching view
// of the other layout, and starts and stops the views' drawing.
//
// Threads: the main thread (frames arrive inside a view's drawing step).
class DeckDJSystemUpdateWave
{
public:
    // The view receiving frames now, and the views hidden with it.
    static waveform::WaveZoomTwinView* activeView (DeckZoomWaves& waves);
    static std::vector<waveform::WaveZoomTwinView*> hiddenWith (DeckZoomWaves& waves);

    // Both decks' frame: per deck eight arrays (maximum, minimum, one-colour,
    // low, mid, high, beat, frame record).
    static void onZoom (DeckZoomWaves& waves, const int* const* arrays0, const int* const* arrays1);
    // One deck's frame; the other deck is left as it was.
    static void onZoom (DeckZoomWaves& waves, int deck, const int* const* arrays);

    static void startZoomWaveUpdate (DeckZoomWaves& waves);
    static void stopZoomWaveUpdate (DeckZoomWaves& waves);

private:
    // The views hidden with the active one, without a list to allocate (the
    // second is null for the horizontal and vertical layouts).
    using OtherViews = std::array<waveform::WaveZoomTwinView*, 2>;
    static OtherViews othersOf (DeckZoomWaves& waves);
    static void deliver (DeckZoomWaves& waves, const int* const* arrays0, const int* const* arrays1);
};

} // namespace deck
