/*
 * Changes the speed of stereo audio with a phase vocoder: input frames are read at a varying
 * analysis hop and written out at a fixed synthesis hop. operate fills a ring buffer, cuts two
 * windowed frames per step, measures how far the phase of each bin advanced, follows spectral
 * peaks and onsets, and rebuilds both channels with new phases. The tuning from modifyParameter is
 * kept in the buffer object and copied into both channel states. Channel 0 must be handled before
 * channel 1 in a step, because channel 1 follows its restarts and phase locks. initJump clears the
 * history that links one frame to the next.
 */
#include "dsp_FGPRImpl.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cmath>

namespace dsp
{
namespace
{
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr int kCoherentBins = 54;      // bins 0..53 carry a coherence flag
constexpr int kCoherenceLastBin = 39;  // recomputed for bins 2..39

// Removing whole turns leaves a value between -2 pi and 2 pi, so a single correction of one turn
// is enough. For example 7.0 becomes 0.717 by the truncation alone, while 4.0 passes through it
// unchanged and then becomes -2.283.
float wrapToPi (float x) noexcept
{
    x -= kTwoPi * std::trunc (x / kTwoPi);
    if (x > kPi)
        x -= kTwoPi;
    else if (x < -kPi)
        x += kTwoPi;
    return x;
}
} // namespace

FGPRImpl::FGPRImpl() : fftBuffer (std::make_unique<FftBuffer>())
{
    // Analysis and synthesis hop start out equal and the ratio is 1, so a new object begins at
    // unchanged speed.
    init (kSynthesisHop);
}

FGPRImpl::~FGPRImpl() = default;

// Sets the ratio back to 1 and then does everything initJump does. A negative hop is reported and
// replaced by 0 here, so initJump does not report it a second time.
void FGPRImpl::init (int analysisHop) noexcept
{
    if (analysisHop < 0)
    {
        VQX_CHECK_FAILED ("init");
        analysisHop = 0;
    }
    ratio = 1.0f;
    initJump (analysisHop);
}

// Puts the per-channel tracking state back to its defaults but carries over the protection depth
// and hold length, which come from modifyParameter and would otherwise be lost with the old
// Channel.
void FGPRImpl::clearState() noexcept
{
    for (auto& c : channels)
    {
        const int depth = (int) fftBuffer->depthValue;
        const int hold = (int) fftBuffer->holdValue;
        c = Channel {};
        c.protectionDepth = depth;
        c.holdLength = hold;
    }
    lockCount.fill (0);
    coherent.fill (0);
    // Bins 0, 1 and 40 to 53 are not recomputed later, so the 1 written here is the value they
    // keep. Bins 2 to 39 are refreshed whenever channel 0 is synthesised.
    std::fill (coherent.begin(), coherent.begin() + kCoherentBins, 1);
}

// Call this when the input position jumps: peak ages, magnitudes and phases from before the jump
// say nothing about the new material. The ratio stays as it is.
void FGPRImpl::initJump (int analysisHop) noexcept
{
    if (analysisHop < 0)
    {
        VQX_CHECK_FAILED ("initJump");
        analysisHop = 0;
    }
    clearState();
    fftBuffer->init (kSynthesisHop);
    // operate looks back over the last hops to place its frames. Filling all three with the same
    // value makes the first steps behave as if earlier frames had already been spaced this way.
    hop0 = hop1 = hop2 = analysisHop;
    framesWrittenSinceJump = 0;
    // Arms the one-time phase restart in operate, which waits until enough input has been written
    // since the jump.
    resynchronised = false;
}

// Derives the onset and phase tuning from the ratio. Zero, negative and vanishingly small ratios
// mean unchanged speed (1), and ratios above maximumRatio are reported and clamped.
void FGPRImpl::modifyParameter (float newRatio) noexcept
{
    ratio = newRatio < 2.220446e-16f ? 1.0f : newRatio;
    if (ratio > maximumRatio)
    {
        VQX_CHECK_FAILED ("modifyParameter");
        ratio = maximumRatio;
    }

    auto& b = *fftBuffer;
    // Change of speed in percent: ratio 1.6 gives 60 and ratio 0.9 gives -10.
    const double p = ((double) ratio - 1.0) * 100.0;
    if (p <= 20.0)
    {
        b.onsetThreshold = 55.0f;
        b.depthValue = 4.0f;
    }
    else
    {
        // Linear blend that joins the constant branch at 20 percent without a step (threshold 55,
        // depth 4) and reaches 87 and 2 at 100 percent. At 60 percent both weights are 0.5, giving
        // a threshold of 71 and a depth of 3.
        const double rising = (p - 20.0) / 80.0, falling = (100.0 - p) / 80.0;
        b.onsetThreshold = (float) (rising * 87.0 + falling * 55.0);
        b.depthValue = (float) (rising * 2.0 + falling * 4.0);
    }
    b.peakProtectionDepth = (int) (b.depthValue + 0.5f);
    b.depthCopies[0] = b.depthValue;
    // A hold of 6 frames applies at unchanged or lower speed. With 0, a strong onset may trigger a
    // restart again on the very next frame.
    b.holdValue = p <= 0.0 ? 6.0f : 0.0f;
    b.speedUp = p > 0.0 ? 1 : 0;

    // decideTransients reads the channel copies, so they have to follow the buffer values straight
    // away instead of waiting for the next clearState.
    for (auto& c : channels)
    {
        c.protectionDepth = b.peakProtectionDepth;
        c.holdLength = (int) b.holdValue;
    }

    // Phase tolerances for the coherence test in modifyPhaseToComplex, in radians. The middle
    // branch meets its neighbours at both ends: 3 percent gives A = C = 1, 16 percent gives A = 0
    // and C = 0.15, and 9.5 percent gives A = 0.5 and C = 0.575.
    const double a = std::abs (p);
    if (a <= 3.0)
        coherenceA = coherenceB = coherenceC = 1.0f;
    else if (a <= 16.0)
    {
        coherenceA = (float) ((16.0 - a) / 13.0);
        coherenceB = 1.0f;
        coherenceC = (float) ((0.15 * a - 0.45 + 16.0 - a) / 13.0);
    }
    else
    {
        coherenceA = 0.0f;
        coherenceB = 1.0f;
        coherenceC = 0.15f;
    }
}

// Feeds n input frames and writes produced output frames, a whole number of synthesis hops and
// possibly none. carry belongs to the caller and must persist between calls, since it accumulates
// the fractional part of the hop.
void FGPRImpl::operate (int analysisHop, float* carry, int n, const vqxfrm::Float2* input, int& consumed,
                        int& produced, vqxfrm::Float2* output, float fraction) noexcept
{
    consumed = 0;
    produced = 0;
    if (analysisHop < 0)
    {
        VQX_CHECK_FAILED ("operate");
        analysisHop = 0;
    }
    if (fraction < 0.0f)
    {
        VQX_CHECK_FAILED ("operate");
        fraction = 0.0f;
    }
    else if (fraction >= 1.0f)
    {
        VQX_CHECK_FAILED ("operate");
        fraction = 1.0f;
    }
    n = std::max (n, 0);

    auto& b = *fftBuffer;
    int offset = 0;
    // Pending pre-set input is served first. The frames it takes from this block are skipped
    // below, so they are not written to the ring twice.
    if (b.pendingPreSet() > 0)
        offset = b.takePreSet (input, n);
    int remaining = n - offset;

    // Below a ratio of 0.5 the hop may be 0, so a frame can be due although no new input is left.
    // At higher ratios there is nothing to do without input.
    const bool proceed = (ratio >= 0.5f && remaining > 0) || (ratio < 0.5f && b.pendingPreSet() == 0);
    if (! proceed)
        return;

    int frames = 0;
    for (int f = 0; f < kMaxFramesPerCall; ++f)
    {
        // After a frame the fill level is set to kFrameSize minus the hop, so what is missing here
        // is exactly that hop. Right after a jump it depends on the fill level the buffer was
        // initialised with.
        const int wanted = kFrameSize - b.getFill();
        if (remaining < wanted)
        {
            // Too little input for a frame: store what there is and raise the fill level, so that
            // the next call asks for the rest.
            b.writeInput (input + offset, remaining);
            b.setFill (b.getFill() + remaining);
            framesWrittenSinceJump += remaining;
            break;
        }
        b.writeInput (input + offset, wanted);
        framesWrittenSinceJump += wanted;
        offset += wanted;
        remaining -= wanted;

        if (analysisHop < 0)
        {
            VQX_CHECK_FAILED ("setInput");
            analysisHop = 0;
        }
        // The fraction is spread over time by lengthening single hops by one. With analysisHop 40,
        // fraction 0.25 and carry starting at 0, the hops are 40, 40, 40, 41, which averages
        // 40.25.
        int hop = analysisHop;
        *carry += fraction;
        if (*carry >= 1.0f)
        {
            *carry -= 1.0f;
            hop = analysisHop + 1;
        }
        b.setFill (kFrameSize - hop);

        hop0 = hop1;
        hop1 = hop2;
        hop2 = hop;
        // After the shift, hop0 is the distance the first frame moved since the previous step.
        // With hops of 40, the previous first frame now starts 80 + kFrameSize behind the newest
        // input and the new one 40 + kFrameSize, so it moved by 40. consumed therefore follows the
        // analysis position, not the amount written to the ring.
        consumed += hop0;

        // The second frame starts one synthesis hop after the previous first
        // frame. Below a ratio of 0.5 two hops sum to less than that and the
        // frame would reach past the newest input into stale ring slots: it is
        // then cut from written input only and its phase advance rescaled.
        const int firstDistance = hop1 + kFrameSize;
        const int advanceDistance = std::min (hop0 + hop1, kSynthesisHop);
        cutAndTransform (firstDistance, hop0 + hop1 + kFrameSize - advanceDistance, kFrameSize);

        // Read before the loop because analyse overwrites channels[0].onsetSum. Both channels have
        // to be compared with the same value from the previous frame.
        const float sharedPrevious = channels[0].onsetSum;
        for (auto& c : channels)
        {
            analyse (c, sharedPrevious);
            if (advanceDistance != kSynthesisHop)
                correctShortAdvance (c, advanceDistance);
            track (c);
        }

        // Stereo frame flags.
        const int strong = (channels[0].flagC != 0 || channels[1].flagC != 0) ? 1 : 0;
        const float sum = std::max (channels[0].onsetSum, channels[1].onsetSum);
        for (auto& c : channels)
        {
            c.flagA = 0;
            c.flagC = strong;
            c.resetMap.fill (1);
            c.onsetSum = sum;
        }

        decideTransients();

        // The frames cut right after a jump reach back into the silence before
        // it, so the phase advances of weak bins measured then are not those
        // of the steady signal, and bins that keep their own phase would keep
        // that error. Once both frames hold input written since the jump, every
        // bin restarts once from its analysis phase.
        resynchroniseNow = ! resynchronised && framesWrittenSinceJump >= hop0 + hop1 + kFrameSize;
        if (resynchroniseNow)
            resynchronised = true;

        // The order matters: the second call reads the restart requests, phases and lock counts
        // that the first call has just written.
        modifyPhaseToComplex (0, hop0, channels[0].resetRequest, leftRe.data(), leftIm.data());
        modifyPhaseToComplex (1, hop0, channels[1].resetRequest, rightRe.data(), rightIm.data());

        // One inverse transform synthesises both channels: left + i right.
        for (int k = 0; k < kFrameSize; ++k)
        {
            synthRe[(std::size_t) k] = leftRe[(std::size_t) k] - rightIm[(std::size_t) k];
            synthIm[(std::size_t) k] = leftIm[(std::size_t) k] + rightRe[(std::size_t) k];
        }
        inverseFft.inverse (synthRe.data(), synthIm.data());
        b.setOutput (0, kFrameSize, kSynthesisHop, frames, synthRe.data(), output);
        b.setOutput (1, kFrameSize, kSynthesisHop, frames, synthIm.data(), output);

        for (auto& c : channels)
        {
            // Requests last for one frame. The hold counter keeps falling below zero, and
            // decideTransients relies on that when the hold length is 0.
            c.resetRequest.fill (0);
            --c.holdCounter;
        }

        ++frames;
        // At ratios up to 0.5 a call yields at most one frame. Without this stop, hops of 0 would
        // keep producing frames from no input.
        if (ratio <= 0.5f || remaining <= 0)
            break;
    }
    produced = kSynthesisHop * frames;
}

// Cuts both frames for both channels. Left goes in as the real part and right as the imaginary
// part, so one transform gives the spectra of both. synthRe can be lent out here because operate
// fills it only after the analysis is finished.
void FGPRImpl::cutAndTransform (int firstDistance, int secondDistance, int length) noexcept
{
    const auto& window = fftBuffer->window();
    auto& l = channels[0];
    auto& r = channels[1];

    window.executeInputData (*fftBuffer, 0, firstDistance, length, workRe.data(), workIm.data());
    window.executeInputData (*fftBuffer, 1, firstDistance, length, workIm.data(), synthRe.data());
    forwardFft.forwardStereo (workRe.data(), workIm.data(), l.firstRe.data(), l.firstIm.data(), r.firstRe.data(),
                              r.firstIm.data());

    window.executeInputData (*fftBuffer, 0, secondDistance, length, workRe.data(), workIm.data());
    window.executeInputData (*fftBuffer, 1, secondDistance, length, workIm.data(), synthRe.data());
    forwardFft.forwardStereo (workRe.data(), workIm.data(), l.secondRe.data(), l.secondIm.data(), r.secondRe.data(),
                              r.secondIm.data());

    for (auto& c : channels)
    {
        c.dcRe = c.firstRe[0];
        c.dcIm = c.firstIm[0];
    }
}

// Turns the spectra into magnitude, phase, phase advance and onset strength per bin, then sets the
// channel's transient flags from the summed onset.
void FGPRImpl::analyse (Channel& c, float previousOnsetSum) noexcept
{
    float sum = 0.0f;
    for (int k = 0; k < kBins; ++k)
    {
        float m, phi, phiB;
        if (k == 0)
        {
            // The zero-frequency bin keeps its sign and has no phase. Its output is taken from
            // dcRe and dcIm instead.
            m = c.firstRe[0];
            phi = 0.0f;
            phiB = 0.0f;
        }
        else
        {
            m = std::sqrt (c.firstRe[(std::size_t) k] * c.firstRe[(std::size_t) k] + c.firstIm[(std::size_t) k] * c.firstIm[(std::size_t) k]);
            phi = std::atan2 (c.firstIm[(std::size_t) k], c.firstRe[(std::size_t) k]);
            phiB = std::atan2 (c.secondIm[(std::size_t) k], c.secondRe[(std::size_t) k]);
        }
        // c.phase still holds the phase of the previous first frame here, so the difference is the
        // advance over one synthesis hop. Storing phi first would destroy that reference.
        c.advance[(std::size_t) k] = phiB - c.phase[(std::size_t) k];
        c.phase[(std::size_t) k] = phi;

        const float previous = c.previousMagnitude[(std::size_t) k];
        const float average = 0.5f * (previous + m);
        const float change = m - previous;
        const float previousChange = c.magnitudeChange[(std::size_t) k];
        // Onset is the relative rise, at most 2 when the bin was silent before: from 1 to 3 the
        // change is 2, the average 2 and the onset 1. After a fall, the rise must exceed twice
        // that fall, so a bin that merely flutters is not counted. Bins 0 to 5 and very quiet bins
        // do not take part.
        float onset = 0.0f;
        if (k > 5 && average > 0.2f && change > 0.0f
            && (previousChange >= 0.0f || change > -2.0f * previousChange))
            onset = change / average;
        c.onset[(std::size_t) k] = onset;
        sum += onset;
        c.magnitudeChange[(std::size_t) k] = change;
        c.previousMagnitude[(std::size_t) k] = m;
        c.magnitude[(std::size_t) k] = m;
    }

    c.lowSum = c.magnitude[0] + c.magnitude[1] + c.magnitude[2] + c.magnitude[3] + c.magnitude[4];

    // When speeding up, a sum below that of the previous frame is treated as the tail of an onset
    // and counts as none.
    if (fftBuffer->speedUp != 0 && sum < previousOnsetSum)
    {
        c.flagB = 0;
        c.flagD = 0;
        sum = 0.0f;
    }
    else
    {
        // Keeps the previous frame's decision before the flags are overwritten below.
        // decideTransients needs both to find the frame where a flag first appears.
        c.flagB = c.flagA;
        c.flagD = c.flagC;
    }
    c.previousResetMap = c.resetMap;
    c.flagA = c.flagC = sum >= fftBuffer->onsetThreshold ? 1 : 0;
    c.onsetSum = sum;
}

void FGPRImpl::correctShortAdvance (Channel& c, int distance) noexcept
{
    // The advance was measured over `distance` frames instead of one synthesis
    // hop: unwrap it around the bin centre and scale it to the hop. With no
    // distance at all the previous advance stays.
    for (int k = 1; k < kBins; ++k)
    {
        if (distance <= 0)
            continue;
        const float expected = kTwoPi * (float) k * (float) distance / (float) kFrameSize;
        // The advance must be unwrapped before it is scaled. If the distance is two thirds of the
        // hop, a true advance of 2 pi + 0.2 scales to 3 pi + 0.3, whereas the wrapped 0.2 would
        // give 0.3 and be half a turn off.
        const float measured = expected + wrapToPi (c.advance[(std::size_t) k] - expected);
        c.advance[(std::size_t) k] = measured * (float) kSynthesisHop / (float) distance;
    }
}

// Walks up the spectrum and labels local peaks and valleys. peakAge counts frames in a row as a
// peak (positive) or a valley (negative) and is 0 on a slope, so a peak of age 3 becomes 4 and a
// valley that turns into a peak starts at 1. Equal neighbours keep the direction, so the last bin
// of a flat top is the peak.
void FGPRImpl::track (Channel& c) noexcept
{
    for (int k = 1; k < kBins; ++k)
    {
        c.previousAge[(std::size_t) k] = c.peakAge[(std::size_t) k];
        c.prominence[(std::size_t) k] = 0.0f;
    }
    c.peakCount = c.valleyCount = 0;

    const auto& m = c.magnitude;
    int direction = 0;
    for (int k = 1; k < kBins - 1; ++k)
    {
        auto& age = c.peakAge[(std::size_t) k];
        if (m[(std::size_t) k] < m[(std::size_t) (k + 1)])
        {
            if (direction <= 0)
            {
                age = age < 0 ? age - 1 : -1;
                // A new valley closes the peak before it, whose prominence is its height above the
                // mean of the valleys on both sides: peak 10 between valleys 2 and 4 gives 7. A
                // peak lacking a valley on one side keeps 0.
                if (c.valleyCount > 0 && c.peakCount > 0)
                {
                    const int peak = c.peaks[(std::size_t) (c.peakCount - 1)];
                    const int previousValley = c.valleys[(std::size_t) (c.valleyCount - 1)];
                    c.prominence[(std::size_t) peak] = m[(std::size_t) peak] - 0.5f * (m[(std::size_t) k] + m[(std::size_t) previousValley]);
                }
                if (c.valleyCount < (int) c.valleys.size())
                    c.valleys[(std::size_t) c.valleyCount++] = k;
            }
            else
            {
                age = 0;
            }
            direction = 1;
        }
        else if (m[(std::size_t) k] > m[(std::size_t) (k + 1)])
        {
            if (direction >= 0)
            {
                age = age > 0 ? age + 1 : 1;
                if (c.peakCount < (int) c.peaks.size())
                    c.peaks[(std::size_t) c.peakCount++] = k;
            }
            else
            {
                age = 0;
            }
            direction = -1;
        }
    }
}

// True when the bin or a direct neighbour, in either channel, belongs to a long-standing,
// prominent peak with hardly any onset. Such a steady tone should keep its running phase through a
// transient elsewhere in the spectrum.
bool FGPRImpl::isShielded (int k) const noexcept
{
    for (const auto& c : channels)
        for (int j = k - 1; j <= k + 1; ++j)
            if (j >= 0 && j < kBins && c.peakAge[(std::size_t) j] > 2 && c.prominence[(std::size_t) j] > 20.0f
                && c.onset[(std::size_t) j] < 0.1f)
                return true;
    return false;
}

void FGPRImpl::decideTransients() noexcept
{
    const float sum = channels[0].onsetSum;
    if (sum >= 390.0f)
        for (auto& c : channels)
            c.flagA = c.flagC = 1;
    else if (sum >= 300.0f)
        for (auto& c : channels)
            c.flagA = 1;

    for (auto& c : channels)
    {
        c.resetMap[0] = c.flagA;
        c.previousResetMap[0] = c.flagB;
        c.resetMap[kBins - 1] = c.flagC;
        c.previousResetMap[kBins - 1] = c.flagD;
        // Requests a restart only where the map goes from 0 to 1, so a flag that stays set over
        // several frames asks once.
        for (int k = 0; k < kBins; ++k)
            c.resetRequest[(std::size_t) k] = (c.resetMap[(std::size_t) k] == 1 && c.previousResetMap[(std::size_t) k] == 0) ? 1 : 0;
    }

    for (auto& c : channels)
        for (int k = 2; k < kBins - 1; ++k)
        {
            bool youngProminent = false;
            for (const auto& o : channels)
                youngProminent = youngProminent
                              || (o.peakAge[(std::size_t) k] >= 1 && o.peakAge[(std::size_t) k] <= 5 && o.prominence[(std::size_t) k] > 0.0f);
            // Widens a restart around a young peak to both neighbours, so the bins that make up
            // the peak restart together.
            if (youngProminent && c.resetRequest[(std::size_t) k] == 1)
                c.resetRequest[(std::size_t) (k - 1)] = c.resetRequest[(std::size_t) (k + 1)] = 1;
        }

    // Worked out before the peak ages are cleared at the end, and shared by both channels.
    std::array<bool, kBins> shielded {};
    for (int k = 1; k < kBins; ++k)
        shielded[(std::size_t) k] = isShielded (k);

    for (auto& c : channels)
    {
        auto& rr = c.resetRequest;
        const int hold = c.holdLength, depth = c.protectionDepth;
        // A strong onset restarts bins from 5 up, except shielded ones, while bins 1 to 4 are
        // held. With hold 6 the counter reads 5, 4, 3, 2, 1 in the following frames, so the next
        // strong restart is possible after six frames. Values of 0 or less in the request map mean
        // that the phase runs on.
        if (rr[kBins - 1] == 1 && c.holdCounter < 1)
        {
            c.holdCounter = hold;
            rr[0] = 0;
            for (int k = 5; k < kBins - 1; ++k)
                rr[(std::size_t) k] = shielded[(std::size_t) k] ? -depth : 1;
            for (int k = 1; k <= 4; ++k)
                rr[(std::size_t) k] = -depth;
            c.lowSumAtStrong = c.lowSum;
        }
        else if (c.holdCounter == hold - depth)
        {
            rr[0] = 0;
            // The held low bins now restart if their energy has more than doubled since the onset,
            // as when a bass note enters late. With 5 stored, a sum of 12 restarts them and 9 does
            // not.
            for (int k = 1; k <= 4; ++k)
                rr[(std::size_t) k] = (shielded[(std::size_t) k] || c.lowSum <= 2.0f * c.lowSumAtStrong) ? 0 : 1;
            for (int k = 5; k < kBins; ++k)
                rr[(std::size_t) k] = c.holdCounter - hold;
        }
        else if (c.holdCounter > 0)
        {
            for (int k = 0; k < kBins; ++k)
                rr[(std::size_t) k] = c.holdCounter - hold;
        }
    }

    // After a strong restart the old peaks no longer count as established, so they have to earn
    // their age again before other bins lock to them.
    if (channels[0].resetRequest[kBins - 1] == 1)
        for (auto& c : channels)
            std::fill (c.peakAge.begin() + 1, c.peakAge.end(), 0);
}

// Chooses the output phase of each bin and writes the channel's full spectrum to re and im. rr is
// the channel's own request map and is changed on the way.
void FGPRImpl::modifyPhaseToComplex (int channel, int hop, std::array<int, kBins>& rr, float* re, float* im) noexcept
{
    if (hop < 0)
        VQX_CHECK_FAILED ("modifyPhaseToComplex");

    auto& c = channels[(std::size_t) channel];
    auto& left = channels[0];
    re[kBins] = im[kBins] = 0.0f;
    // Saved now because the edge entries are cleared below.
    const int strongEdge = rr[kBins - 1];
    auto& p = c.peakAge;
    auto& phis = c.synthesisPhase;

    if (channel == 0)
    {
        // A peak that moved by one bin inherits its age: if bin k - 1 was a peak of age 7 and bin
        // k has just become one, bin k gets 8. Otherwise a gliding tone would count as new at each
        // move.
        for (int k = 1; k < kBins - 1; ++k)
            if (p[(std::size_t) k] == 1 && c.previousAge[(std::size_t) k] < 1
                && (c.previousAge[(std::size_t) (k - 1)] > 0 || c.previousAge[(std::size_t) (k + 1)] > 0))
                p[(std::size_t) k] = std::max (c.previousAge[(std::size_t) (k - 1)], c.previousAge[(std::size_t) (k + 1)]) + 1;

        rr[0] = rr[kBins - 1] = 0;
        for (int k = 0; k < kBins; ++k)
        {
            if (k > 0 && k < kBins - 1)
            {
                if (p[(std::size_t) k] == 1 && rr[(std::size_t) k] == 0 && k > 19 && strongEdge == 1)
                    rr[(std::size_t) (k - 1)] = rr[(std::size_t) k] = rr[(std::size_t) (k + 1)] = 1;
                // An established low peak ignores the restart, which keeps steady bass tones
                // continuous.
                if (p[(std::size_t) k] >= 3 && rr[(std::size_t) k] == 1 && k < 20)
                    rr[(std::size_t) k] = 0;
            }
            // A restart takes the analysis phase as it is; otherwise the running phase moves on by
            // the measured advance. Whole turns are removed afterwards so that the value does not
            // grow and lose precision.
            phis[(std::size_t) k] = (rr[(std::size_t) k] >= 1 || resynchroniseNow) ? c.phase[(std::size_t) k]
                                                                                : phis[(std::size_t) k] + c.advance[(std::size_t) k];
            phis[(std::size_t) k] -= kTwoPi * std::trunc (phis[(std::size_t) k] / kTwoPi);
        }

        for (int k = 2; k <= kCoherenceLastBin; ++k)
        {
            if (p[(std::size_t) k] < 3)
            {
                coherent[(std::size_t) k] = 1;
                continue;
            }
            // Beside a clean stationary peak the neighbouring bins are in opposite phase, so d1
            // and d2 measure the deviation from half a turn.
            const float d1 = wrapToPi (c.phase[(std::size_t) k] + kPi - c.phase[(std::size_t) (k - 1)]);
            const float d2 = wrapToPi (c.phase[(std::size_t) k] + kPi - c.phase[(std::size_t) (k + 1)]);
            // The tolerance runs from coherenceC at bin 3 to coherenceA at bin 12 and on towards
            // coherenceB at bin 40. At bin 26 it is the mean of A and B.
            const float t = k < 12 ? (coherenceA * (float) (k - 3) + coherenceC * (float) (12 - k)) / 9.0f
                                   : (coherenceB * (float) (k - 12) + coherenceA * (float) (40 - k)) / 28.0f;
            coherent[(std::size_t) k] = (d1 > -t && d1 < t && d2 > -t && d2 < t) ? 1 : 0;
        }
    }
    else
    {
        const auto& leftRequests = left.resetRequest;
        rr[0] = rr[kBins - 1] = 0;
        for (int k = 0; k < kBins; ++k)
        {
            // Uses the map as channel 0 left it after its own changes, so both channels restart in
            // the same bins.
            if (k > 0 && k < kBins - 1)
                rr[(std::size_t) k] = leftRequests[(std::size_t) k];
            phis[(std::size_t) k] = (rr[(std::size_t) k] >= 1 || resynchroniseNow) ? c.phase[(std::size_t) k]
                                                                                : phis[(std::size_t) k] + c.advance[(std::size_t) k];
            phis[(std::size_t) k] -= kTwoPi * std::trunc (phis[(std::size_t) k] / kTwoPi);
        }
    }

    const auto z = [this] (int j) { return j >= kCoherenceLastBin + 1 ? 1 : coherent[(std::size_t) j]; };
    const auto& m = c.magnitude;
    const auto& lp = left.peakAge;
    re[0] = c.dcRe;
    im[0] = c.dcIm;
    for (int k = 1; k < kBins; ++k)
    {
        if (channel == 1)
        {
            // Turns the right bin by the same angle as the left one, which preserves the phase
            // difference between the channels. With left phase 0.5 moved to 1.2, a right phase of
            // 0.9 becomes 1.6 and the difference stays 0.4.
            if (lockCount[(std::size_t) k] >= 1)
                phis[(std::size_t) k] = c.phase[(std::size_t) k] + left.synthesisPhase[(std::size_t) k] - left.phase[(std::size_t) k];
        }
        else if (lp[(std::size_t) k] >= 3)
        {
            ++lockCount[(std::size_t) k];
        }
        else if (lp[(std::size_t) k] == 1 || lp[(std::size_t) k] == 2)
        {
            // A young peak keeps its own phase, and the zero lets the right channel do the same.
            lockCount[(std::size_t) k] = 0;
        }
        else
        {
            int j = -1;
            // Looks for an established, coherent peak up to three bins away, nearest first and the
            // lower side first at equal distance. From two bins on, the magnitudes in between must
            // fall towards k, so that k lies on the slope of that peak. A bin that restarts is
            // left alone.
            if (rr[(std::size_t) k] <= 0)
            {
                const auto stable = [&] (int b) { return lp[(std::size_t) b] >= 3 && z (b) == 1; };
                if (k >= 2 && stable (k - 1))
                    j = k - 1;
                else if (k <= 126 && stable (k + 1))
                    j = k + 1;
                else if (k >= 3 && stable (k - 2) && m[(std::size_t) (k - 1)] > m[(std::size_t) k])
                    j = k - 2;
                else if (k <= 125 && stable (k + 2) && m[(std::size_t) k] < m[(std::size_t) (k + 1)])
                    j = k + 2;
                else if (k >= 4 && stable (k - 3) && m[(std::size_t) (k - 2)] > m[(std::size_t) (k - 1)] && m[(std::size_t) (k - 1)] > m[(std::size_t) k])
                    j = k - 3;
                else if (k <= 124 && stable (k + 3) && m[(std::size_t) k] < m[(std::size_t) (k + 1)] && m[(std::size_t) (k + 1)] < m[(std::size_t) (k + 2)])
                    j = k + 3;
            }
            if (j >= 0)
            {
                // Gives the bin the same rotation as its peak, keeping their measured phase
                // relation. Established peaks do not change phase in this loop, so it makes no
                // difference whether j lies below or above k.
                phis[(std::size_t) k] = c.phase[(std::size_t) k] + phis[(std::size_t) j] - c.phase[(std::size_t) j];
                ++lockCount[(std::size_t) k];
            }
            else
            {
                lockCount[(std::size_t) k] = 0;
            }
        }

        const float mag = m[(std::size_t) k];
        re[k] = mag * std::cos (phis[(std::size_t) k]);
        im[k] = mag * std::sin (phis[(std::size_t) k]);
        // The mirrored conjugate half makes the channel's time signal real, which lets operate
        // pack both channels into one inverse transform.
        re[kFrameSize - k] = re[k];
        im[kFrameSize - k] = -im[k];
    }
}

} // namespace dsp
