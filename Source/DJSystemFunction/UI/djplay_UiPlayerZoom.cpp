// The UI player's zoomed-waveform frame: the zoom and window it chooses from
// the deck's state, handed to its WaveZoom.

#include "djplay_UiPlayer.h"

#include "djplay_WaveZoom.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"

#include <algorithm>
#include <cmath>

namespace djplay
{

void UiPlayer::setZoomSettings (int zoomMs, int slicerColumns) noexcept
{
    zoomSetting = zoomMs;
    slicerWidth = slicerColumns;
}

int UiPlayer::prepareZoomSnapshot()
{
    if (waveZoom == nullptr)
        return -1;
    auto& sources = zoomSources;
    auto* state = getState();
    int playMs = -1;
    if (state != nullptr && (state->getPlayMode() & 0x10) != 0)
    {
        playMs = state->getElapsedTimeMs (false);
        sources[0] = playMs;

        // The slicer's unit boundaries.
        const bool slicing = slicer != nullptr && slicer->isActive();
        vqxfrm::IDjPlayerSlicer::Stat stat;
        int units = 0;
        if (slicing)
        {
            stat = slicer->getStat();
            units = std::clamp ((int) stat.unitNum, 0, vqxfrm::IDjPlayerSlicer::kMostUnits);
            for (int i = 0; i < 9; ++i)
                sources[(size_t) (5 + i)] = i <= units && units > 0 ? (std::int32_t) stat.boundariesMs[(size_t) i] : WaveZoom::kNoMarker;
        }
        sources[4] = units;

        // The zoom: the slicer's domain across the slicer width, else the
        // setting at the deck's tempo (the waveform keeps its visual speed).
        const int n = waveZoom->getViewSize();
        const int current = waveZoom->getZoom();
        if (slicing)
        {
            if (units > 0 && slicerWidth > 0)
            {
                const auto span = (std::int64_t) stat.boundariesMs[(size_t) units] - (std::int64_t) stat.boundariesMs[0];
                const auto z = span * n / slicerWidth;
                if (z > 0 && (current < z || current > z + 10))
                    waveZoom->setZoom ((int) std::min<std::int64_t> (z, WaveZoom::kMaxZoom));
            }
        }
        else
        {
            const float plain = state->getPlainBpm (false);
            if (plain > 0.0f)
            {
                const float output = state->getOutputBpm (false);
                int z = WaveZoom::kBase;
                if (plain <= std::ldexp (1.0f, -23))
                    z = std::max (zoomSetting, WaveZoom::kBase);
                else if (output != 0.0f)
                    z = std::max ((int) ((double) zoomSetting * output / plain), WaveZoom::kBase);
                if (z != current)
                    waveZoom->setZoom (z);
            }
        }
    }
    else
    {
        sources[0] = -1;
    }
    sources[15] = -1;

    // The centre: the slicer's middle boundary, else the play position.
    int centre = playMs;
    if (sources[4] == 4)
        centre = sources[7];
    else if (sources[4] == 8)
        centre = sources[9];
    return waveZoom->prepareFrame (sources, centre, playMs);
}

} // namespace djplay
