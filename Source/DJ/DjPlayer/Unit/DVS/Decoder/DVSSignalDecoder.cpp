/*
 * Turns the two carrier channels into speed, signed crossings and record positions, sample by
 * sample. Threshold crossings give the distance moved, the turn of the (left, right) point gives
 * its direction, and a tracking filter smooths both into speed. Left crossings also supply an
 * amplitude, from which two groups of detectors read positions; the group that reads more becomes
 * the preferred one. When positions stay away for an interval, a side search reads the same
 * amplitudes and may switch the current format. Filter, votes and readers carry over from block to
 * block, so blocks must arrive in order, with a reset at a break.
 */
#include "DVSSignalDecoder.h"

#include "VqxTimecodeFormat.h"

#include <cmath>
#include <limits>

namespace vqxfrm
{

namespace
{
constexpr double kDecoderEpsilon = 2.220446049250313e-16;
constexpr double kSlopeLimit = 1.7976931348623157e308;

// Quadrants are numbered counterclockwise with left as the horizontal axis, so (-0.5, 0.5) is 2. A
// value within epsilon of zero counts as not negative, which puts (0, 0) in quadrant 1.
int quadrantOf (double a, double b) noexcept
{
    const bool aNegative = std::abs (a) >= kDecoderEpsilon && a < 0.0;
    const bool bNonNegative = b > 0.0 || std::abs (b) < kDecoderEpsilon;
    if (! aNegative)
        return bNonNegative ? 1 : 4;
    return bNonNegative ? 2 : 3;
}

// A left value near zero gives the largest finite slope with the sign of b instead of a division
// by almost nothing; when both are near zero the slope is 0.
double slopeOf (double a, double b) noexcept
{
    if (std::abs (a) >= kDecoderEpsilon)
        return b / a;
    if (std::abs (b) < kDecoderEpsilon)
        return 0.0;
    return b > 0.0 ? kSlopeLimit : -kSlopeLimit;
}

// Whether the step from quadrant k (slope j) to quadrant s (slope q) turns
// backward, i.e. clockwise in (left, right): forward play is (sin, cos).
bool stepIsBackward (int k, double j, int s, double q) noexcept
{
    const bool same = std::abs (q - j) < kDecoderEpsilon;
    const bool rising = q > j;
    const bool notRising = ! (q >= j); // "q < j", unordered included
    const bool upward = same || rising;
    const bool downward = same || notRising;
    // Forward play passes the quadrants in the order 1, 4, 3, 2. Within one quadrant a rising
    // slope means backward, and equal slopes answer backward too. Opposite quadrants are judged by
    // the shorter way round: (1, 1) to (-1, -0.5) takes the slope from 1 to 0.5, which is downward
    // and so backward.
    switch (k)
    {
        case 1: return s == 1 ? upward : s == 2 ? true : s == 3 ? downward : false;
        case 2: return s == 1 ? false : s == 2 ? upward : s == 3 ? true : downward;
        case 3: return s == 1 ? downward : s == 2 ? false : s == 3 ? upward : true;
        default: return s == 1 ? true : s == 2 ? downward : s == 3 ? false : upward;
    }
}
} // namespace

// Works with hysteresis: once high, the signal must fall below centre - threshold before it can
// cross again, so noise inside the band is not counted. With centre 0 and threshold 0.025, the
// samples 0.03, -0.02, 0.03 give one crossing from a low start.
bool DVSSignalDecoder::CrossingDetector::step (float x) noexcept
{
    if (high ? x < centre - threshold : x > centre + threshold)
    {
        high = ! high;
        samplesSinceCrossing = 0;
        return true;
    }
    ++samplesSinceCrossing;
    return false;
}

std::vector<std::unique_ptr<TimecodeFormat>> DVSSignalDecoder::makeTimecodeCandidates()
{
    std::vector<std::unique_ptr<TimecodeFormat>> formats;
    formats.push_back (std::make_unique<VqxTimecodeFormat>());
    return formats;
}

//==============================================================================
DVSSignalDecoder::DiscSideDetecting::DiscSideDetecting (std::vector<std::unique_ptr<TimecodeFormat>> formats)
    : SamplingRateAndBufferSizeVariable<double, double> (44100.0, 1.0 / 44100.0), candidates (std::move (formats))
{
    // Each candidate owns two neighbouring readers, one per side, at index 2 * j + s; surplus
    // candidates are dropped to keep that index in range.
    if (candidates.size() > readers.size() / 2)
        candidates.resize (readers.size() / 2);
    for (std::size_t j = 0; j < candidates.size(); ++j)
        for (int s = 0; s < 2 && s < candidates[j]->getNumSides(); ++s)
        {
            auto& reader = readers[2 * j + static_cast<std::size_t> (s)];
            reader.info = &candidates[j]->getSide (s)->getTimecodeInfo();
            reader.extraValidCount = 3;
        }
    onSampleRateChanged (0);
}

bool DVSSignalDecoder::DiscSideDetecting::onSampleRateChanged (int)
{
    intervalSamples = static_cast<int> (intervalMs * 0.001 * sampleRate);
    return true;
}

void DVSSignalDecoder::DiscSideDetecting::restartReaders() noexcept
{
    for (auto& reader : readers)
        reader.restart();
}

void DVSSignalDecoder::DiscSideDetecting::handle (DVSSignalDecoder& decoder, float amplitude, bool forwardIn,
                                                  DVSDecodeResult& result) noexcept
{
    // The bit is judged against the average before this amplitude moves it, so a peak does not
    // raise its own bar.
    const bool bit = amplitude > average;
    average += (amplitude - average) * (1.0f / 48.0f);

    for (std::size_t j = 0; j < candidates.size(); ++j)
        for (int s = 0; s < candidates[j]->getNumSides() && s < 2; ++s)
        {
            std::int32_t position = TimecodeReader::kNotFound;
            if (! readers[2 * j + static_cast<std::size_t> (s)].feed (bit, forwardIn, position))
                continue;

            // The first reader to succeed ends this detector's search, even if it found the side
            // already playing. The position is not used here; only the side matters.
            detecting = false;
            idleCounter = 0;
            restartReaders();

            auto* format = candidates[j].get();
            auto* current = decoder.currentFormat;
            auto* currentSide = current != nullptr ? current->getCurrentSide() : nullptr;
            // Both side detectors hold candidate objects of their own, so equal formats can have
            // different addresses and are compared by identity.
            if (current != nullptr && format->formatIdentity == current->formatIdentity && currentSide != nullptr
                && format->getSide (s)->sideIdentity == currentSide->sideIdentity)
                return; // the side already playing

            const bool sameAngular = current != nullptr && format->isAngular() == current->isAngular();
            const int state = (current == nullptr || sameAngular) ? 1 : 3;
            decoder.currentFormat = format;
            format->selectSide (s);
            result.decodeState = state;
            decoder.giveDetectorsTheCurrentSide();
            return;
        }
}

//==============================================================================
DVSSignalDecoder::DVSSignalDecoder() : threshold (static_cast<float> (std::pow (10.0, -32.0 / 20.0)))
{
    for (auto& group : groups)
    {
        group[0] = std::make_unique<PositionDetectX>();
        group[1] = std::make_unique<PositionDetectPeakAverage> (10, 20, true);
        group[2] = std::make_unique<PositionDetectPeakAverage> (10, 10, true);
        group[3] = std::make_unique<PositionDetectPeakAverage> (8, 8, true);
        group[4] = std::make_unique<PositionDetectPeakAverage> (5, 5, true);
        group[5] = std::make_unique<PositionDetectLevelDiff>();
        for (auto& detector : group)
            detector->setExtraValidCountNeeded (3);
    }
    for (auto& side : sideDetectors)
        side = std::make_unique<DiscSideDetecting> (makeTimecodeCandidates());
    if (! sideDetectors[0]->candidates.empty())
        currentFormat = sideDetectors[0]->candidates.front().get();
    giveDetectorsTheCurrentSide();
    setBufferSize (128);
    setNumChannels (1);
    onSampleRateChanged (0);
}

DVSSignalDecoder::~DVSSignalDecoder() = default;

void DVSSignalDecoder::giveDetectorsTheCurrentSide() noexcept
{
    auto* side = currentFormat != nullptr ? currentFormat->getCurrentSide() : nullptr;
    if (side == nullptr)
        return;
    // Runs over both groups, since either may become the preferred one; detectors that already
    // have this side's info are left alone.
    for (auto& group : groups)
        for (auto& detector : group)
            if (detector->getTimecodeInfo() != &side->getTimecodeInfo())
                detector->setTimecodeInfo (&side->getTimecodeInfo());
}

void DVSSignalDecoder::resetPositionDetectors() noexcept
{
    for (auto& group : groups)
        for (auto& detector : group)
            detector->reset();
}

bool DVSSignalDecoder::onSampleRateChanged (int)
{
    // The rate is cut to a whole number, and anything below 1 falls back to 44100, which keeps the
    // divisions below valid.
    const int rate = static_cast<int> (sampleRate) > 0 ? static_cast<int> (sampleRate) : 44100;
    filter.sampleRate = rate;
    filter.dt1 = filter.dt2 = 1.0 / rate;
    for (auto& side : sideDetectors)
        side->setSampleRate (rate, 1.0 / rate);
    polarity.setSampleRate (rate, 1.0 / rate);
    reset();
    return true;
}

// Clears what depends on the signal's continuity but keeps the current format, the preferred group
// and the filter gains. The crossing thresholds are set again at the start of the next decode.
void DVSSignalDecoder::reset() noexcept
{
    leftDetector = CrossingDetector {};
    rightDetector = CrossingDetector {};
    filter.speed = filter.carriedError = filter.residual = 0.0;
    forward = true;
    resetPositionDetectors();
    for (auto& side : sideDetectors)
    {
        side->detecting = false;
        side->idleCounter = 0;
        side->restartReaders();
    }
    polarity.samples = 0;
    polarity.counts = {};
    previous = PreviousPoint {};
    forwardVotes = backwardVotes = 0;
}

void DVSSignalDecoder::setFastResponse (bool fast) noexcept
{
    // Larger gains follow speed changes sooner but smooth the uneven crossings less; gain2 stays
    // tied to gain1, so the two keep their ratio.
    filter.gain1 = fast ? 0.0125 : 0.00390625;
    filter.gain2 = filter.gain1 / 256.0;
}

void DVSSignalDecoder::decode (const float* left, const float* right, int n, DVSDecodeResult* result) noexcept
{
    if (result == nullptr)
        return;
    auto* speed = result->getSpeed();
    auto* residual = result->getResidual();
    auto* crossings = result->getCrossings();
    auto* list = result->getList();
    // Unusable input gives a zeroed result without a format and leaves the decoder's own state as
    // it was. The next good block then has no side to measure by, so its crossings do not advance
    // the filter.
    if (left == nullptr || right == nullptr || n < 0 || n > result->getBlockSize() || n > getBlockSize()
        || speed == nullptr || residual == nullptr || crossings == nullptr || list == nullptr)
    {
        if (result->getBlockSize() >= 1)
            result->reset();
        result->positionCount = 0;
        result->decodeState = 0;
        result->currentFormat = nullptr;
        return;
    }

    result->positionCount = 0;
    result->decodeState = 0;
    leftDetector.threshold = rightDetector.threshold = threshold.load (std::memory_order_relaxed);
    // The side that validates and advances: the one the result last held.
    auto* heldFormat = result->currentFormat;
    bool c = forward;

    for (int i = 0; i < n; ++i)
    {
        const double l = left[i], r = right[i];
        bool xl = leftDetector.step (left[i]);
        bool xr = rightDetector.step (right[i]);
        const int count = (xl ? 1 : 0) + (xr ? 1 : 0);
        // Signed with the direction of the preceding sample, and stored before the vote below can
        // reject the crossing.
        crossings[i] = c ? count : -count;

        // Direction of the step from the previous point.
        if (previous.quadrant < 0 || ! previous.slopeValid)
        {
            previous.quadrant = quadrantOf (previous.left, previous.right);
            previous.slope = slopeOf (previous.left, previous.right);
        }
        const int s = quadrantOf (l, r);
        const double q = slopeOf (l, r);
        const bool backward = stepIsBackward (previous.quadrant, previous.slope, s, q);
        (backward ? backwardVotes : forwardVotes) += 1;

        auto* side = heldFormat != nullptr ? heldFormat->getCurrentSide() : nullptr;
        if ((xl || xr) && side != nullptr)
        {
            const double p = side->getTimecodeInfo().cyclePeriod;
            const int f = forwardVotes, b = backwardVotes;
            forwardVotes = backwardVotes = 0;
            // After a gap longer than an eighth of a cycle, three quarters of the samples must
            // agree on a direction or the crossing is ignored. With a 1 ms cycle at 48000 Hz the
            // limit is about 6 samples: of 12 votes, 9 forward pass and 8 do not. Shorter gaps
            // hold too few votes to judge.
            if (static_cast<int> (p * 0.125 * filter.sampleRate) < f + b)
            {
                const double share = static_cast<double> (f) / (f + b);
                if (! (share >= 0.75 || share <= 0.25))
                    xl = xr = false;
            }
        }

        previous.left = l;
        previous.right = r;
        previous.quadrant = -1;
        previous.slopeValid = false;

        double u = 0.0;
        if ((xl || xr) && side != nullptr)
        {
            // A crossing stands for a quarter cycle of record time, and two in the same sample for
            // half a cycle.
            u = side->getTimecodeInfo().cyclePeriod / 4.0;
            if (backward)
                u = -u;
            if (xl && xr)
                u *= 2.0;
        }

        // Compares the predicted advance with the measured one; part of the error corrects the
        // speed and most of the rest is carried on. With a 1 ms cycle at 48000 Hz, 0.25 ms every
        // 12 samples equals the time passed, so the speed settles around 1.0.
        const double x = filter.dt1 * filter.speed + filter.carriedError;
        const double err = u - x;
        filter.speed += err * filter.gain2 / filter.dt1;
        filter.carriedError = -err * (1.0 - filter.gain1);
        // Sums what the smoothed speed has missed of the measured distance; it runs on across
        // blocks until reset.
        filter.residual += u - filter.speed * filter.dt2;
        speed[i] = filter.speed;
        residual[i] = 1000.0 * filter.residual;

        if (xl && side != nullptr)
        {
            const float a = static_cast<float> (std::sqrt ((l - leftDetector.centre) * (l - leftDetector.centre)
                                                           + (r - rightDetector.centre) * (r - rightDetector.centre)));
            // On a clean (sin, cos) signal group 1 gets the rising left crossings and group 0 the
            // falling ones, in either direction, so each group sees one amplitude per cycle.
            const int group = backward == (! rightDetector.high) ? 1 : 0;
            bool conflict = false, found = false;
            std::int32_t stepPosition = TimecodeReader::kNotFound;
            for (auto& detector : groups[static_cast<std::size_t> (group)])
            {
                const auto answer = detector->detect (! backward, a);
                if (! answer.found)
                    continue;
                // Detectors may stay silent but must not disagree: answers 500, 500, 501 add two
                // to the group's count, yet no position is listed. The loop still runs on, so
                // every detector gets the amplitude.
                if (found && answer.position != stepPosition)
                    conflict = true;
                if (! conflict)
                {
                    ++polarity.counts[static_cast<std::size_t> (group)];
                    stepPosition = answer.position;
                    found = true;
                }
            }
            if (group == polarity.preferred && ! conflict && found && result->positionCount < result->getListCapacity())
                list[result->positionCount++] = { stepPosition, i };

            auto& sideDetector = *sideDetectors[static_cast<std::size_t> (group)];
            if (sideDetector.detecting)
                sideDetector.handle (*this, a, ! backward, *result);
        }
        c = ! backward;
    }

    if (n > 0 && std::abs (speed[n - 1]) < 0.005)
    {
        // Positions read in a block that ends almost stopped are not trusted.
        resetPositionDetectors();
        result->positionCount = 0;
    }

    polarity.samples += n;
    if (polarity.samples >= static_cast<int> (polarity.intervalMs * 0.001 * polarity.getSampleRate()))
    {
        // The other group must beat the preferred one by half to replace it, which stops flipping
        // between near equals: against 20 readings, 30 are not enough but 31 are.
        int t = polarity.preferred >= 0 && polarity.preferred < 2
                  ? static_cast<int> (1.5 * polarity.counts[static_cast<std::size_t> (polarity.preferred)])
                  : 0;
        for (int g = 0; g < 2; ++g)
            if (polarity.counts[static_cast<std::size_t> (g)] > t)
            {
                polarity.preferred = g;
                t = polarity.counts[static_cast<std::size_t> (g)];
            }
        polarity.samples = 0;
        polarity.counts = {};
    }

    for (auto& sideDetector : sideDetectors)
    {
        if (sideDetector->detecting)
            continue;
        // A listed position restarts the wait. Once searching, a detector goes on until one of its
        // readers succeeds or the decoder is reset.
        if (result->positionCount > 0)
        {
            sideDetector->idleCounter = 0;
            sideDetector->restartReaders();
        }
        sideDetector->idleCounter += n;
        if (sideDetector->idleCounter >= sideDetector->intervalSamples)
            sideDetector->detecting = true;
    }

    forward = c;
    // A format found in this block is handed over only now, so the next block is the first to
    // measure with it.
    result->currentFormat = currentFormat;
}

} // namespace vqxfrm
