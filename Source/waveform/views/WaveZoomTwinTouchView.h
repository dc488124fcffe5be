#pragma once

#include "WaveZoomTwinHost.h"

#include "Source/Platform/UI/View.h"

#include <cstdint>

namespace waveform
{

// The touch layer over one deck's lane of the two-deck zoom view (tag 1 deck
// 1, tag 2 deck 2): a finger scratches the deck, its speed following the
// finger, or, while the deck's slicer is on, plays the slicer slot under it
// until it lifts. Positions are in drawable pixels (points × the screen
// scale); times are the touches' clock time stamps.
//
// Speeds: the first move of a touch only sets the base; a move with the same
// time stamp as the previous one sends nothing (no time passed to divide
// by) and leaves the base where it was, so the next move measures the whole
// way; speeds are clamped to the int32 range.
//
// Threads: the main thread only (the 100 ms still-finger check runs on the
// clock there too).
class WaveZoomTwinTouchView : public ui::View
{
public:
    explicit WaveZoomTwinTouchView (WaveZoomTwinHost* host, ui::Rect frame = {});

    // The deck index: 0 for tag 1, 1 otherwise.
    int deck() const { return tag == 1 ? 0 : 1; }

    // The slot under position p of a lane `length` pixels long: 8 slots in
    // the horizontal and jog layouts, 4 in the vertical one; 0 outside.
    static int slicerTouchArea (int layout, double p, double length);
    // The scratch speed (thousandths of normal) of a move from `previous` to
    // `p` pixels over `seconds`, on a lane of `extent` points at scale `s`
    // showing `spanMs`: positive towards earlier positions.
    static std::int32_t scratchSpeed (double previous, double p, double seconds, int spanMs, double extent, double s);

    bool SlicerOn = false;
    int WidthWaveMsec = 0;
    double PrevMove_x = 0.0, PrevUnixTime = 0.0;

    void touchesBegan (const ui::TouchSet& touches) override;
    void touchesMoved (const ui::TouchSet& touches) override;
    void touchesEnded (const ui::TouchSet& touches) override;
    void touchesCancelled (const ui::TouchSet& touches) override { touchesEnded (touches); }

    juce::String typeName() const override { return "WaveZoomTwinTouchView"; }

private:
    int layout() const { return host != nullptr ? host->displayMode() : 1; }
    // The touch's position along the time axis, pixels.
    double positionOf (const ui::Touch& touch) const;
    // Both coordinates in pixels.
    ui::Point pixelPoint (const ui::Touch& touch) const;
    bool accepted (ui::Point p) const;

    WaveZoomTwinHost* host;
    ui::TouchSet touchArray;
};

} // namespace waveform
