/*
 * Routes zoom frames to the one view that suits the layout and controller, and controls which view
 * draws. Both onZoom forms end in deliver, which schedules the other layouts' views to be hidden,
 * packs the decks' arrays into frames and passes them to the view activeView picks. Starting first
 * stops all five views, then starts at most one. No state is held here: display mode, controller
 * type and touch state are read from the DeckZoomWaves at each call.
 */
#include "DeckDJSystemUpdateWave.h"

#include "DeckZoomWaves.h"
#include "HorizontalWaveView.h"

#include "Source/Platform/UI/Clock.h"

#include <algorithm>

namespace deck
{

namespace
{
// Types 0, 3 and 4 select the standard views; any other type selects the Tiko ones.
bool standardController (int type) { return type == 0 || type == 3 || type == 4; }

waveform::WaveZoomTwinView* horizontal (DeckZoomWaves& w, bool standard)
{
    // The horizontal views belong to HorizontalWaveView_, so while it is null there is no view to
    // return, and callers test the result.
    if (w.HorizontalWaveView_ == nullptr)
        return nullptr;
    return (standard ? w.HorizontalWaveView_->ZoomTwinView_ : w.HorizontalWaveView_->TikoZoomTwinView_).get();
}

waveform::WaveZoomTwinView* vertical (DeckZoomWaves& w, bool standard)
{
    return (standard ? w.VerticalZoomTwinView_ : w.VerticalTikoZoomTwinView_).get();
}
} // namespace

waveform::WaveZoomTwinView* DeckDJSystemUpdateWave::activeView (DeckZoomWaves& w)
{
    const bool standard = standardController (w.connectDeviceType());
    switch (w.displayMode())
    {
        case 1: return horizontal (w, standard);
        case 2: return vertical (w, standard);
        default: return w.JogZoomTwinView_.get();
    }
}

DeckDJSystemUpdateWave::OtherViews DeckDJSystemUpdateWave::othersOf (DeckZoomWaves& w)
{
    const bool standard = standardController (w.connectDeviceType());
    switch (w.displayMode())
    {
        case 1: return { vertical (w, standard), nullptr };
        case 2: return { horizontal (w, standard), nullptr };
        default: return { horizontal (w, true), vertical (w, true) };
    }
}

std::vector<waveform::WaveZoomTwinView*> DeckDJSystemUpdateWave::hiddenWith (DeckZoomWaves& w)
{
    const auto others = othersOf (w);
    const bool jog = w.displayMode() != 1 && w.displayMode() != 2;
    return jog ? std::vector<waveform::WaveZoomTwinView*> { others[0], others[1] } : std::vector<waveform::WaveZoomTwinView*> { others[0] };
}

void DeckDJSystemUpdateWave::deliver (DeckZoomWaves& w, const int* const* arrays0, const int* const* arrays1)
{
    auto* view = activeView (w);
    // The other layout's view is hidden after this drawing step. Once it is
    // hidden, as it stays from frame to frame while the layout stands, there
    // is nothing to schedule: a frame costs no list and no call.
    const auto others = othersOf (w);
    if (std::any_of (others.begin(), others.end(), [] (auto* v) { return v != nullptr && ! v->isHidden(); }))
    {
        // Weak references, because a view may be destroyed before the callback runs; lock() then
        // yields null and it is skipped.
        std::vector<std::weak_ptr<ui::View>> hide;
        for (auto* v : others)
            if (v != nullptr)
                hide.push_back (v->shared_from_this());
        ui::Clock::shared().callAfter (0.0, [hide]
        {
            for (const auto& weak : hide)
                if (auto v = weak.lock())
                    v->setHidden (true);
        });
    }
    // Tested after the hiding is scheduled, so a missing active view does not keep the others
    // visible.
    if (view == nullptr)
        return;
    const auto frameOf = [&w] (const int* const* arrays, int deck)
    {
        waveform::WaveZoomTwinView::DeckFrame f;
        if (arrays != nullptr)
        {
            // Entries 0 to 6 fill arrays and entry 7 becomes pos; a null table skips both, yet
            // backPlayTime is still set.
            for (int k = 0; k < 7; ++k)
                f.arrays[k] = arrays[k];
            f.pos = arrays[7];
        }
        f.backPlayTime = (int) w.BackPlayTime[(size_t) deck];
        return f;
    };
    view->onZoom (frameOf (arrays0, 0), frameOf (arrays1, 1));
    view->onZoomDraw();
}

void DeckDJSystemUpdateWave::onZoom (DeckZoomWaves& w, const int* const* arrays0, const int* const* arrays1)
{
    deliver (w, arrays0, arrays1);
}

void DeckDJSystemUpdateWave::onZoom (DeckZoomWaves& w, int deck, const int* const* arrays)
{
    deliver (w, deck == 0 ? arrays : nullptr, deck == 0 ? nullptr : arrays);
}

void DeckDJSystemUpdateWave::stopZoomWaveUpdate (DeckZoomWaves& w)
{
    // All five are stopped, not just the active one, since the layout or controller may have
    // changed since the start.
    for (auto* v : { w.JogZoomTwinView_.get(), horizontal (w, true), horizontal (w, false), vertical (w, true), vertical (w, false) })
        if (v != nullptr)
            v->stopZoomWaveUpdate();
}

void DeckDJSystemUpdateWave::startZoomWaveUpdate (DeckZoomWaves& w)
{
    stopZoomWaveUpdate (w);
    const int mode = w.displayMode();
    if (mode == 1 || mode == 2)
    {
        if (auto* v = activeView (w))
            v->startZoomWaveUpdate();
        return;
    }
    // The jog view is started only while a deck is touched or looping; otherwise all the views
    // stay stopped.
    const bool touched = w.JogTouchScrachSpining[0] || w.JogTouchScrachSpining[1];
    if ((touched || w.isLooping (0) || w.isLooping (1)) && w.JogZoomTwinView_ != nullptr)
        w.JogZoomTwinView_->startZoomWaveUpdate();
}

} // namespace deck
