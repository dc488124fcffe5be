/*
 * Turns search-jog counts into timed jumps through the track. A block's count becomes a speed
 * relative to normal rotation, the speed picks the jump, and the jump goes out if the last one is
 * old enough. The first block of a search releases any scratch, each jump puts the deck under
 * scratch at normal speed, and stop() or the destructor lets it go.
 */
#include "ScanProcessor.h"

#include "JogClock.h"

#include <algorithm>
#include <cmath>

namespace DjController
{

ScanProcessor::ScanProcessor (int deck) : JogDeckClient (deck, "ScanProcessor")
{
    updateMsPerCount();
}

void ScanProcessor::updateMsPerCount() noexcept
{
    // 2048 counts at 33.3 rpm make 1136.64 counts a second, so one count is worth about 0.88 ms.
    msPerCount = 1000.0 / (countsPerRotation * rpm / 60.0);
}

void ScanProcessor::setCountPerRotate (int counts)
{
    if (counts > 0)
    {
        countsPerRotation = counts;
        updateMsPerCount();
    }
    ControllerPerformanceProcessor::setCountPerRotate (counts);
}

ScanProcessor::~ScanProcessor()
{
    if (started)
        if (auto* deck = player())
            deck->stopScratch (nullptr, false);
}

void ScanProcessor::setRpm (int r)
{
    rpm = r == 33 ? 33.3 : 45.0;
    updateMsPerCount();
    ControllerPerformanceProcessor::setRpm (r);
}

void ScanProcessor::setLoopAdjust (bool on)
{
    loopAdjust = on;
    ControllerPerformanceProcessor::setLoopAdjust (on);
}

int ScanProcessor::jumpForSpeed (double speed) noexcept
{
    const double magnitude = std::abs (speed);
    // The upper bounds are exclusive: 0.5 gives 1333 and -2.0 gives -12000.
    const int jump = magnitude < 0.5 ? 666 : magnitude < 1.0 ? 1333 : magnitude < 2.0 ? 2666 : magnitude < 3.5 ? 12000 : 24000;
    return speed < 0.0 ? -jump : jump;
}

void ScanProcessor::process (double count, double ms)
{
    auto* deck = player();
    if (ms <= 0.0)
        return;
    // A hold marker brings no new movement, so the search goes on at its last speed.
    const double speed = isHoldMarker (count) ? lastSpeed : msPerCount * count / ms;
    if (loopAdjust)
        return;
    if (! started)
    {
        if (deck != nullptr)
            deck->stopScratch (this, false);
        started = true;
    }
    const auto now = JogClock::wallMs();
    if (now - lastJumpMs >= kMinJumpIntervalMs && deck != nullptr)
    {
        lastJumpMs = now;
        const bool playing = (deck->getPlayMode() & 0x110u) == 0x110u;
        const auto length = std::max (0, deck->getAudioSourceLengthMs());
        const auto target = (std::int64_t) deck->getElapsedTimeMs() + jumpForSpeed (speed);
        // The sum is 64 bits wide, so it cannot overflow before the clamp: 10000 ms with a jump of
        // -12000 lands on 0.
        const int position = target < 0 ? 0 : (int) std::min<std::int64_t> (target, length);
        deck->movePlayPositionMs (this, position, playing);
        deck->scratch (this, true, 1.0f, true);
    }
    else if (now - lastJumpMs >= kMinJumpIntervalMs)
        lastJumpMs = now;
    lastSpeed = speed;
}

void ScanProcessor::stop()
{
    lastSpeed = 0.0;
    started = false;
    if (auto* deck = player())
    {
        deck->scratch (this, true, 0.0f, true);
        deck->stopScratch (this, false);
    }
}

} // namespace DjController
