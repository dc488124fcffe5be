#include "djplay_WaveZoom.h"

#include "Source/waveform/data/WaveBuffer.h"

#include <algorithm>

namespace djplay
{

WaveZoom::WaveZoom (int deckIndex) : deck (deckIndex)
{
}

WaveZoom::~WaveZoom()
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (worker != nullptr)
        worker->stop();
    worker.reset();
}

void WaveZoom::invalidateFrame() noexcept
{
    frame = FrameRecord {};
}

void WaveZoom::setTrack (const juce::String& path)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (worker != nullptr && worker->getPath() == path && ! worker->hasFailedToOpen())
        return;

    invalidateFrame();
    track = path;
    if (worker != nullptr)
    {
        worker->stop();
        worker.reset();
    }
    if (path.isEmpty())
        return;

    worker = std::make_unique<waveform::WaveBuffer> (path, colourMode);
    worker->start();
}

void WaveZoom::setBeatGrid (int count, const db::sBeatInfo* entries)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (entries == nullptr || count < 1)
        beats.clear();
    else
        beats.assign (entries, entries + count);
}

void WaveZoom::setCallBack (DJSystemFunctionCallBack* newCallback)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    callback = newCallback;
}

void WaveZoom::setZoom (int span)
{
    span = std::clamp (span, kMinZoom, kMaxZoom);
    if (span == zoom.load (std::memory_order_relaxed))
        return;
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (span != zoom.load (std::memory_order_relaxed))
    {
        zoom.store (span, std::memory_order_relaxed);
        invalidateFrame();
    }
}

int WaveZoom::setColorMode (int mode)
{
    if (mode != 0 && mode != 1)
        return 0;
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (mode == colourMode)
        return 0;
    frame.producedLeft = frame.producedRight = 0;
    colourMode = mode;
    if (worker != nullptr)
        worker->setColorMode (mode);
    return 0;
}

int WaveZoom::getColorMode() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return colourMode;
}

int WaveZoom::readColumns (int first, float* const* outputs, int count, bool forward)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return worker != nullptr ? worker->readWaveData (first, outputs, count, forward) : -1;
}

int WaveZoom::getTotalColumns() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return worker != nullptr ? worker->getTotalColumns() : 0;
}

int WaveZoom::getTrackSampleRate() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return worker != nullptr ? worker->getSampleRate() : 0;
}

std::int64_t WaveZoom::getTrackLength() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return worker != nullptr ? worker->getLengthInFrames() : 0;
}

WaveZoom::FrameRecord WaveZoom::getFrameRecord() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return frame;
}

juce::String WaveZoom::getTrack() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return track;
}

int WaveZoom::getNumBeats() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return (int) beats.size();
}

} // namespace djplay
