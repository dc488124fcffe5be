#include "ControllerPerformanceProcessor.h"

#include <cmath>
#include <limits>

namespace DjController
{

bool IControllerPerformanceProcessor::isHoldMarker (double count) noexcept
{
    return std::abs (kHoldMarker - count) <= std::numeric_limits<double>::epsilon();
}

void ControllerPerformanceProcessor::setMessageInterval (int ms)
{
    messageInterval = ms;
    if (next != nullptr)
        next->setMessageInterval (ms);
}

void ControllerPerformanceProcessor::setCountPerRotate (int counts)
{
    if (next != nullptr)
        next->setCountPerRotate (counts);
}

void ControllerPerformanceProcessor::setBendRatio (double ratio)
{
    if (next != nullptr)
        next->setBendRatio (ratio);
}

void ControllerPerformanceProcessor::setVinyl (bool on)
{
    if (next != nullptr)
        next->setVinyl (on);
}

void ControllerPerformanceProcessor::setRpm (int rpm)
{
    if (next != nullptr)
        next->setRpm (rpm);
}

void ControllerPerformanceProcessor::setLoopAdjust (bool on)
{
    if (next != nullptr)
        next->setLoopAdjust (on);
}

void ControllerPerformanceProcessor::setJogSampler (bool on)
{
    if (next != nullptr)
        next->setJogSampler (on);
}

void ControllerPerformanceProcessor::setTouch (bool touched, double timeMs)
{
    if (next != nullptr)
        next->setTouch (touched, timeMs);
}

void ControllerPerformanceProcessor::setJogPause (bool on, double timeMs)
{
    if (next != nullptr)
        next->setJogPause (on, timeMs);
}

void ControllerPerformanceProcessor::process (double count, double ms)
{
    if (next != nullptr)
        next->process (count, ms);
}

void ControllerPerformanceProcessor::setRenderedInput (double input, double samples)
{
    if (next != nullptr)
        next->setRenderedInput (input, samples);
}

void ControllerPerformanceProcessor::beginBlock (int numSamples, int sampleRate)
{
    if (next != nullptr)
        next->beginBlock (numSamples, sampleRate);
}

void ControllerPerformanceProcessor::onPostRender()
{
    if (next != nullptr)
        next->onPostRender();
}

bool ControllerPerformanceProcessor::isIdle() const
{
    return next == nullptr || next->isIdle();
}

void ControllerPerformanceProcessor::flush (double ms)
{
    if (next != nullptr)
        next->flush (ms);
}

void ControllerPerformanceProcessor::stop()
{
    if (next != nullptr)
        next->stop();
}

} // namespace DjController
