#pragma once

namespace deck
{

class DeckZoomWaves;

// Two engine events made screen updates: a deck's eight pad-effect states
// as the notification "FxPadUpdate0" or "FxPadUpdate1" (user info
// "ON_OFF_0" .. "ON_OFF_7"), and a zoom-span sync that gives one deck the
// other's stored spans and applies them to its waveform.
//
// Threads: the main thread.
class DeckDJSystemNotifyUpdateGUI
{
public:
    static void updatePadFx (DeckZoomWaves& waves, int deck);
    static void syncWaveRange (DeckZoomWaves& waves, int deck);
    // The zoom (columns across the view) of a span on a view: integer
    // arithmetic, 0 for a view narrower than a point.
    static int zoomFor (float dataWidth, unsigned spanMs, float viewWidth);
};

} // namespace deck
