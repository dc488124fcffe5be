/*
 * Turns finger touches on one deck's lane into jog events or slicer slot presses on the host.
 * touchesBegan picks between the two by SlicerOn and clears the speed base, touchesMoved turns the
 * distance between two time stamps into a scratch speed, and touchesEnded sends the release.
 * PrevMove_x and PrevUnixTime carry the base from one move to the next, and a delayed check
 * compares PrevMove_x with its own position to send speed zero once the finger rests.
 */
#include "WaveZoomTwinTouchView.h"

#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace waveform
{

namespace
{
constexpr int kTouchDown = 341, kTouchUp = 342, kTouchSpeed = 343;
constexpr double kStillCheckSeconds = 0.1;
} // namespace

WaveZoomTwinTouchView::WaveZoomTwinTouchView (WaveZoomTwinHost* h, ui::Rect frame) : ui::View (frame), host (h) {}

int WaveZoomTwinTouchView::slicerTouchArea (int layout, double p, double length)
{
    const int n = layout == 2 ? 4 : layout == 0 || layout == 1 ? 8 : 0;
    // Written as a negated range so that NaN and a zero length are rejected here too, before the
    // division below.
    if (n == 0 || ! (p >= 0.0 && p < length))
        return 0;
    // p is below length, so the result stays below n: with 4 slots, p 399 of 400 gives 3.99, slot
    // 3.
    return (int) (n * p / length);
}

std::int32_t WaveZoomTwinTouchView::scratchSpeed (double previous, double p, double seconds, int spanMs, double extent, double s)
{
    // A finger going back 10 pixels in 0.1 s over 400 points at scale 2 showing 4000 ms: 10 * 4000
    // / (100 * 400 * 2) = 0.5, sent as 500.
    const double speed = (double) (float) ((previous - p) * spanMs / (seconds * 1000.0 * extent * s)) * 1000.0;
    // 0/0, such as no movement on a lane with no extent, gives NaN, which std::clamp would let
    // through to an undefined integer cast.
    if (std::isnan (speed))
        return 0;
    const double limited = std::clamp (speed, (double) std::numeric_limits<std::int32_t>::min(),
                                       (double) std::numeric_limits<std::int32_t>::max());
    return (std::int32_t) limited;
}

ui::Point WaveZoomTwinTouchView::pixelPoint (const ui::Touch& touch) const
{
    const auto p = touch.locationIn (this);
    const double s = ui::Screen::scale();
    // Whole pixels: jitter inside one pixel leaves the position equal, which the still-finger
    // check in touchesMoved relies on.
    return { std::trunc (p.x * s), std::trunc (p.y * s) };
}

double WaveZoomTwinTouchView::positionOf (const ui::Touch& touch) const
{
    const auto p = pixelPoint (touch);
    const int mode = layout();
    return mode == 2 ? p.y : mode == 0 || mode == 1 ? p.x : 0.0;
}

bool WaveZoomTwinTouchView::accepted (ui::Point p) const
{
    if (host == nullptr)
        return true;
    const int d = deck();
    const int mode = layout();
    const double s = ui::Screen::scale(), sw = host->screenWidth();
    const bool compact = host->connectDeviceType() == 1 || host->connectDeviceType() == 2;
    const bool tempoPanel = mode == 1 ? host->HorizontalBpmViewDisp[(size_t) d] : host->VerticalBpmViewDisp[(size_t) d];
    const bool editStrip = ! SlicerOn && host->WaveEditViewDisp[(size_t) d];
    if (mode == 1)
    {
        // The edit strip takes a share of the screen width given in 667ths: 82 of 667 on a 667
        // point screen at scale 2 is 164 pixels.
        const double left = editStrip ? s * sw * (compact ? 94.0 : 82.0) / 667.0 : 0.0;
        const double right = width() * s - (tempoPanel ? s * sw * (compact ? 50.0 : 132.0) / 667.0 : 0.0);
        return left <= p.x && p.x <= right;
    }
    if (mode == 2)
    {
        const double e = editStrip ? s * sw * (compact ? 50.0 : 44.0) / 667.0 : 0.0;
        const double b = tempoPanel ? s * sw * 50.0 / 667.0 : 0.0;
        // The decks mirror each other: deck 0 has its tempo panel on the left and its edit strip
        // on the right, deck 1 the reverse.
        const double left = d == 0 ? b : e, right = width() * s - (d == 0 ? e : b);
        return left <= p.x && p.x <= right;
    }
    return true;
}

void WaveZoomTwinTouchView::touchesBegan (const ui::TouchSet& touches)
{
    const int mode = layout();
    const double length = mode == 2 ? height() : mode == 0 || mode == 1 ? width() : 0.0;
    // Recorded before any early return, so the list also holds touches that start nothing.
    for (const auto& t : touches)
        touchArray.push_back (t);
    if (touches.empty() || host == nullptr)
        return;
    const auto first = pixelPoint (*touches.front());
    if (! accepted (first))
        return;

    // A new touch measures its speed from its own first move.
    PrevMove_x = 0.0;
    PrevUnixTime = 0.0;
    const int d = deck();
    if (! SlicerOn)
    {
        host->isScraching[(size_t) d] = true;
        host->eventJogTouch (d, kTouchDown, 0);
        return;
    }
    const double p = mode == 2 ? first.y : first.x;
    const double s = ui::Screen::scale();
    const int slot = slicerTouchArea (mode, p, length * s);
    host->touchTwinWave (d, slot, true);
    host->isScraching[(size_t) d] = false;
    // Stored as slot + 1 because 0 means no slot is playing, the value touchesEnded puts back.
    host->SlicerBackGroundPlaying[(size_t) d] = slot + 1;
}

void WaveZoomTwinTouchView::touchesMoved (const ui::TouchSet& touches)
{
    if (touches.empty() || host == nullptr)
        return;
    const double p = positionOf (*touches.front());
    const double now = touches.front()->timestamp;
    const int d = deck();
    // A move with no time since the last (moves handled in one burst can
    // share a stamp) waits for the next one, which measures the whole way:
    // no distance the finger went is lost.
    if (PrevUnixTime != 0.0 && now <= PrevUnixTime)
        return;
    // Zero means the touch has no base yet, so its first move only records one.
    if (PrevUnixTime != 0.0)
    {
        if (host->isScraching[(size_t) d])
        {
            const double extent = layout() == 2 ? height() : width();
            host->eventJogTouch (d, kTouchSpeed, scratchSpeed (PrevMove_x, p, now - PrevUnixTime, WidthWaveMsec, extent, ui::Screen::scale()));
        }
        // A weak pointer, so a pending check neither keeps the view alive nor runs on one that is
        // gone.
        std::weak_ptr<ui::View> weak = shared_from_this();
        ui::Clock::shared().callAfter (kStillCheckSeconds, [weak, p, d]
        {
            auto self = std::static_pointer_cast<WaveZoomTwinTouchView> (weak.lock());
            // An unchanged PrevMove_x means the finger has not reached another pixel since this
            // move was handled.
            if (self != nullptr && self->host != nullptr && self->PrevMove_x == p && self->host->isScraching[(size_t) d])
                self->host->eventJogTouch (d, kTouchSpeed, 0);
        });
    }
    PrevMove_x = p;
    PrevUnixTime = now;
}

void WaveZoomTwinTouchView::touchesEnded (const ui::TouchSet& touches)
{
    if (host != nullptr)
    {
        const int d = deck();
        if (SlicerOn)
        {
            host->touchTwinWave (d, 0, false);
            host->SlicerBackGroundPlaying[(size_t) d] = 0;
        }
        else
        {
            host->isScraching[(size_t) d] = false;
            host->eventJogTouch (d, kTouchUp, 0);
        }
    }
    for (const auto& t : touches)
        touchArray.erase (std::remove (touchArray.begin(), touchArray.end(), t), touchArray.end());
}

} // namespace waveform
