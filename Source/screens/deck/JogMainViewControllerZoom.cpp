/*
 * Starts and stops the zoomed waveforms' updating; a stop is ignored in display modes 1 and 2,
 * during a jog touch or while either deck loops.
 */
#include "JogMainViewController.h"

#include "DeckDJSystemUpdateWave.h"

namespace deck
{

void JogMainViewController::startZoomWaveUpdate()
{
    DeckDJSystemUpdateWave::startZoomWaveUpdate (zoomWaves);
}

void JogMainViewController::stopZoomWaveUpdate()
{
    if (DisplayMode_ == 1 || DisplayMode_ == 2)
        return;
    if (JogTouchScrachSpining1_ || JogTouchScrachSpining2_ || zoomWaves.isLooping (0) || zoomWaves.isLooping (1))
        return;
    DeckDJSystemUpdateWave::stopZoomWaveUpdate (zoomWaves);
}

} // namespace deck
