/*
 * Generates repeatable test audio and measures audio in plain numbers, so that a test can compare
 * a result with a known truth. The generators build tones, clicks, drums, chords and whole
 * arranged tracks, mostly by mixing small voices into one buffer at positions worked out in beats.
 * Noise comes from a seeded generator whose state is handed from voice to voice, so equal
 * arguments give equal samples. The measuring functions find onsets, frequency, level, jumps and
 * stray power; the spectral ones share one windowed transform. No state is kept between calls.
 */
#include "Signals.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace testkit
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// In-place radix-2 forward transform, without scaling. The size must be a power of two, which
// powerSpectrum sees to; a size of one passes through unchanged.
void fft (std::vector<std::complex<double>>& data)
{
    const auto n = data.size();
    // Puts the data in bit-reversed order. j is the mirror image of i, counted up by carrying from
    // the top bit downwards: for n = 8, i = 1, 2, 3, 4 gives j = 4, 2, 6, 1.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Each pair is met twice, once from either side. Swapping only when i is the smaller keeps
        // the second visit from undoing the first.
        if (i < j)
            std::swap (data[i], data[j]);
    }
    // Joins neighbouring transforms of half the length into blocks of len, doubling until one
    // block covers the data.
    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        const auto angle = -2.0 * kPi / (double) len;
        const std::complex<double> step (std::cos (angle), std::sin (angle));
        for (std::size_t i = 0; i < n; i += len)
        {
            // The factor starts again at 1 for each block, so rounding from the repeated
            // multiplication by step does not carry over from block to block.
            std::complex<double> w (1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k)
            {
                // Both inputs are read before either is overwritten, as each output needs the two
                // of them.
                const auto u = data[i + k];
                const auto v = data[i + k + len / 2] * w;
                data[i + k] = u + v;
                data[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Hann-windowed power spectrum of the largest power-of-two prefix.
std::vector<double> powerSpectrum (const float* samples, std::size_t length, std::size_t& fftSize)
{
    // Samples past the power of two are ignored: 1000 samples give a transform of 512. The size
    // goes back to the caller, who needs it to turn bins into Hz.
    fftSize = 1;
    while (fftSize * 2 <= length)
        fftSize *= 2;

    std::vector<std::complex<double>> data (fftSize);
    for (std::size_t i = 0; i < fftSize; ++i)
    {
        // The window falls to zero at both ends, which limits the leakage of a tone that does not
        // fit a whole number of cycles.
        const auto window = 0.5 - 0.5 * std::cos (2.0 * kPi * (double) i / (double) (fftSize - 1));
        data[i] = samples[i] * window;
    }
    fft (data);

    // For real input the upper half mirrors the lower, so half is kept. Bin i stands for i *
    // sampleRate / fftSize Hz.
    std::vector<double> power (fftSize / 2);
    for (std::size_t i = 0; i < power.size(); ++i)
        power[i] = std::norm (data[i]);
    return power;
}
} // namespace

// The phase is in radians. The angle is worked out from the index rather than summed, so long
// signals do not drift in pitch.
std::vector<float> sine (double frequency, double sampleRate, std::size_t length, double amplitude, double phase)
{
    std::vector<float> out (length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = (float) (amplitude * std::sin (phase + 2.0 * kPi * frequency * (double) i / sampleRate));
    return out;
}

std::vector<float> clickTrack (double bpm, double sampleRate, std::size_t length, std::size_t firstClick,
                               double amplitude, std::size_t clickLength)
{
    std::vector<float> out (length, 0.0f);
    const auto period = sampleRate * 60.0 / bpm;
    // The position stays fractional and is rounded only where a click is placed, so rounding
    // errors do not add up into a tempo error. At 120 bpm and 48000 Hz the period is 24000
    // samples.
    for (double start = (double) firstClick; start < (double) length; start += period)
    {
        const auto s = (std::size_t) std::llround (start);
        for (std::size_t k = 0; k < clickLength && s + k < length; ++k)
        {
            // A linear fall from 1 to 1 / clickLength at the last sample. Clicks are assigned, not
            // added, so a later click replaces the tail of one that overlaps it.
            const auto decay = 1.0 - (double) k / (double) clickLength;
            // Starts at full amplitude so the onset is sharp.
            out[s + k] = (float) (amplitude * decay * std::cos (2.0 * kPi * 2000.0 * (double) k / sampleRate));
        }
    }
    return out;
}

// Gives the true beat positions of drumClickTrack, which places its drums through this same
// function, so the two cannot disagree.
std::vector<std::size_t> drumClickBeats (double bpm, double sampleRate, std::size_t length, std::size_t firstBeat)
{
    std::vector<std::size_t> beats;
    const double period = 60.0 / bpm * sampleRate;
    for (std::size_t k = 0;; ++k)
    {
        // Rounds each product separately. At 174 bpm and 44100 Hz the period is about 15206.9, so
        // beat 10 falls on 152069, where adding a rounded 15207 ten times would give 152070.
        const auto at = firstBeat + (std::size_t) std::llround ((double) k * period);
        // The sole way out of the loop; a first beat at or past the end gives an empty list.
        if (at >= length)
            break;
        beats.push_back (at);
    }
    return beats;
}

namespace
{
// A closed hat at `start`: about 40 ms of differenced white noise from the
// generator state `noise`, decaying with 8 ms.
void addHat (std::vector<float>& out, std::size_t start, double sampleRate, std::uint32_t& noise)
{
    // At 48000 Hz this is 1920 samples.
    const auto hatLength = (std::size_t) (0.04 * sampleRate);
    float previous = 0.0f;
    for (std::size_t i = 0; i < hatLength && start + i < out.size(); ++i)
    {
        // A linear congruential step; the unsigned overflow is well defined and serves as the
        // modulus. The state is a reference, so successive hats differ while the whole track stays
        // repeatable.
        noise = noise * 1664525u + 1013904223u;
        // Uses the upper 24 bits, since the low bits of such a generator repeat quickly, and maps
        // them to the range from -1 up to but not including 1.
        const auto white = (float) ((double) (noise >> 8) / (double) (1u << 24) * 2.0 - 1.0);
        const double t = (double) i / sampleRate;
        // Subtracting the previous value acts as a high-pass filter and takes the low end out of
        // the noise. The hat is added to what the buffer already holds.
        out[start + i] += (float) (0.15 * std::exp (-t / 0.008) * (white - previous));
        previous = white;
    }
}
} // namespace

std::vector<float> drumClickTrack (double bpm, double sampleRate, std::size_t length, std::size_t firstBeat,
                                   int beatsPerBar, double accentDb)
{
    std::vector<float> out (length, 0.0f);
    const auto kickLength = (std::size_t) (0.25 * sampleRate);
    // Decibels to an amplitude factor: 6 dB gives about 2, and 0 dB gives 1, meaning no accent.
    const double accent = std::pow (10.0, accentDb / 20.0);
    std::uint32_t noise = 0x12345678u;
    const auto beats = drumClickBeats (bpm, sampleRate, length, firstBeat);
    for (std::size_t k = 0; k < beats.size(); ++k)
    {
        // Beat 0 is taken as the first of a bar. The max avoids a remainder by zero, and a
        // beatsPerBar of 1 or less accents every beat.
        const double kickGain = 0.5 * (k % (std::size_t) std::max (beatsPerBar, 1) == 0 ? accent : 1.0);
        double phase = 0.0;
        for (std::size_t i = 0; i < kickLength && beats[k] + i < length; ++i)
        {
            const double t = (double) i / sampleRate;
            // The pitch drops from 150 Hz towards 50 Hz. Because it changes, the phase is summed
            // sample by sample; taking the sine of frequency times time would give a wrong sweep.
            const double frequency = 50.0 + 100.0 * std::exp (-t / 0.01);
            phase += 2.0 * kPi * frequency / sampleRate;
            out[beats[k] + i] += (float) (kickGain * std::exp (-t / 0.06) * std::sin (phase));
        }
        addHat (out, beats[k], sampleRate, noise);
    }
    return out;
}

// Reports the index of a loud sample when at least minGap quiet ones came before it. With minGap 3
// and loud samples at 0, 2 and 6, the result is 0 and 6.
std::vector<std::size_t> onsets (const std::vector<float>& signal, float threshold, std::size_t minGap)
{
    std::vector<std::size_t> found;
    // Starts as if a full gap had passed, so a signal that is loud from index 0 has an onset
    // there.
    std::size_t quiet = minGap;
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        if (std::abs (signal[i]) > threshold)
        {
            if (quiet >= minGap)
                found.push_back (i);
            // Loud samples restart the count, so the swings of one decaying sound stay a single
            // onset as long as its dips below the threshold are shorter than minGap.
            quiet = 0;
        }
        else
        {
            ++quiet;
        }
    }
    return found;
}

double peakFrequency (const float* samples, std::size_t length, double sampleRate)
{
    std::size_t n = 0;
    const auto power = powerSpectrum (samples, length, n);
    // With fewer than three bins there is no inner bin that has a neighbour on either side.
    if (power.size() < 3)
        return 0.0;

    // The first and last bins are left out of the search, so peak - 1 and peak + 1 exist and a
    // constant offset in bin 0 is not chosen.
    const auto peak = (std::size_t) (std::max_element (power.begin() + 1, power.end() - 1) - power.begin());
    // The tiny addend keeps the logarithm finite for an empty bin.
    const auto a = std::log (power[peak - 1] + 1e-300);
    const auto b = std::log (power[peak] + 1e-300);
    const auto c = std::log (power[peak + 1] + 1e-300);
    const auto denominator = a - 2.0 * b + c;
    // Fits a parabola through the three log powers and takes its top. With a = 0, b = 2, c = 1 the
    // denominator is -3 and the offset 1/6, so a peak at bin 10 reads as 10.17. Three equal values
    // give no curve, and the bin is used as it is.
    const auto offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return ((double) peak + offset) * sampleRate / (double) n;
}

double peakFrequency (const std::vector<float>& signal, double sampleRate)
{
    return peakFrequency (signal.data(), signal.size(), sampleRate);
}

// Takes the frequency from the time between upward zero crossings. The median period keeps a few
// disturbed cycles from shifting the result, as they would shift a mean.
double medianCrossingFrequency (const float* samples, std::size_t length, double sampleRate)
{
    std::vector<double> crossings;
    // A crossing goes from below zero to zero or above, and its place is interpolated: -0.25 at
    // index 4 and 0.75 at index 5 give 4.25. The two signs differ, so the divisor is not zero.
    for (std::size_t i = 1; i < length; ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
            crossings.push_back ((double) i - 1.0 + samples[i - 1] / ((double) samples[i - 1] - samples[i]));
    // One period needs two crossings; with fewer the answer is 0.
    if (crossings.size() < 2)
        return 0.0;
    std::vector<double> periods;
    for (std::size_t k = 1; k < crossings.size(); ++k)
        periods.push_back (crossings[k] - crossings[k - 1]);
    // For an even count this is the upper of the two middle values. nth_element puts that one in
    // place without sorting the rest. Upward crossings lie more than a sample apart, so the
    // division below is not by zero.
    const auto middle = periods.begin() + (std::ptrdiff_t) (periods.size() / 2);
    std::nth_element (periods.begin(), middle, periods.end());
    return sampleRate / *middle;
}

// Level relative to an RMS of 1, so a sine of amplitude 1 reads about -3 dB.
double rmsDb (const float* samples, std::size_t length)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < length; ++i)
        sum += (double) samples[i] * samples[i];
    const auto rms = length > 0 ? std::sqrt (sum / (double) length) : 0.0;
    // The floor keeps the logarithm finite: silence and an empty signal read -240 dB.
    return 20.0 * std::log10 (std::max (rms, 1e-12));
}

double rmsDb (const std::vector<float>& signal) { return rmsDb (signal.data(), signal.size()); }

// Relative to a sample value of 1, so a peak of 0.5 reads about -6 dB. The floor is the same -240
// dB as in rmsDb.
double peakDb (const std::vector<float>& signal)
{
    float peak = 0.0f;
    for (auto s : signal)
        peak = std::max (peak, std::abs (s));
    return 20.0 * std::log10 (std::max ((double) peak, 1e-12));
}

// The largest step between neighbours, which shows up a break in a smooth signal. A 440 Hz sine of
// amplitude 1 at 48000 Hz moves at most about 0.058 per sample. Fewer than two samples give 0.
float largestJump (const float* samples, std::size_t length)
{
    float jump = 0.0f;
    for (std::size_t i = 1; i < length; ++i)
        jump = std::max (jump, std::abs (samples[i] - samples[i - 1]));
    return jump;
}

float largestJump (const std::vector<float>& signal) { return largestJump (signal.data(), signal.size()); }

// The share of the total power that lies outside the band, in dB: one hundredth outside reads -20.
double outOfBandDb (const std::vector<float>& signal, double sampleRate, double frequency, double bandwidth)
{
    std::size_t n = 0;
    const auto power = powerSpectrum (signal.data(), signal.size(), n);
    double inBand = 0.0, total = 0.0;
    for (std::size_t i = 0; i < power.size(); ++i)
    {
        const auto f = (double) i * sampleRate / (double) n;
        total += power[i];
        // The bandwidth counts to either side, so the band is twice as wide as the value.
        if (std::abs (f - frequency) <= bandwidth)
            inBand += power[i];
    }
    // The floors avoid the logarithm of zero and a division by zero. Silence gives equal floors
    // above and below, and so reads 0 dB rather than a very low value.
    const auto outBand = std::max (total - inBand, 1e-300);
    return 10.0 * std::log10 (outBand / std::max (total, 1e-300));
}

// Positive when the frequency lies above the reference; 442 against 440 Hz is about 7.85 cents.
// Both must be greater than zero.
double cents (double frequency, double reference) { return 1200.0 * std::log2 (frequency / reference); }

// The root counts semitones up from A, so 0 is A and 3 is C. Four chords repeat until the length
// is filled, and the last may be cut short.
std::vector<float> chordPad (int keyRoot, bool minor, double sampleRate, double seconds, double referenceA,
                             double chordSeconds, double amplitude)
{
    const auto length = static_cast<std::size_t> (seconds * sampleRate);
    // At least one sample, because the loop below advances by this length and would not end with
    // zero.
    const auto chordLength = std::max<std::size_t> (1, static_cast<std::size_t> (chordSeconds * sampleRate));
    // Limited to a quarter of the chord, so that the fade in and the fade out of a full chord
    // cannot overlap.
    const auto fade = std::min<std::size_t> (chordLength / 4, static_cast<std::size_t> (0.01 * sampleRate));
    std::vector<float> out (length, 0.0f);

    // Degrees of the progression from the key root, in semitones: I/i, IV/iv,
    // V/v, I/i; the triad's third follows the mode.
    const int degrees[4] = { 0, 5, 7, 0 };
    const int third = minor ? 3 : 4;
    constexpr double kTwoPi = 6.283185307179586;
    constexpr int kPartials = 6;

    for (std::size_t start = 0, chord = 0; start < length; start += chordLength, ++chord)
    {
        const int root = keyRoot + degrees[chord % 4];
        // Triad notes folded into the octave from A4 upwards, bass two octaves
        // below the root.
        double notes[4];
        const int triad[3] = { root, root + third, root + 7 };
        // The double remainder also folds negative notes: -2 % 12 is -2 in C++, and adding 12
        // makes it 10.
        for (int i = 0; i < 3; ++i)
            notes[i] = referenceA * std::pow (2.0, ((triad[i] % 12 + 12) % 12) / 12.0);
        notes[3] = referenceA * std::pow (2.0, ((root % 12 + 12) % 12) / 12.0 - 2.0);

        const auto end = std::min (length, start + chordLength);
        // One rotating phasor per partial: the pad is long and many, so no
        // sine is evaluated per sample. The rotation is written out in real
        // arithmetic: std::complex's product checks for infinities and NaNs
        // in a library call, which here was most of the signal's cost. The
        // partials are summed into a buffer four at a time, each phasor in
        // locals, rather than every partial at every sample through arrays:
        // each sample still adds its partials in the same order, so the pad
        // is the same to the bit, and the sanitizer build checks a buffer
        // access a sample instead of five array accesses a partial.
        std::vector<double> cosine, sine, weight;
        // Partial h has weight 1 / h. Those at or above 0.45 of the sample rate are left out,
        // which keeps them clear of the half-rate limit where they would alias; at 48000 Hz that
        // is 21600 Hz.
        for (double frequency : notes)
            for (int h = 1; h <= kPartials; ++h)
                if (frequency * h < 0.45 * sampleRate)
                {
                    // The turn of the phasor for one sample. Applying it repeatedly gives a sine
                    // in the imaginary part.
                    const auto rotation = std::polar (1.0, kTwoPi * frequency * h / sampleRate);
                    cosine.push_back (rotation.real());
                    sine.push_back (rotation.imag());
                    weight.push_back (1.0 / h);
                }
        std::vector<double> sum (end - start, 0.0);
        for (std::size_t first = 0; first < weight.size(); first += 4)
        {
            const auto count = std::min<std::size_t> (4, weight.size() - first);
            // The phasors start at an angle of zero, so each partial begins at 0 and rises.
            double re[4] = { 1.0, 1.0, 1.0, 1.0 }, im[4] = {}, c[4] = {}, s[4] = {}, w[4] = {};
            for (std::size_t k = 0; k < count; ++k)
            {
                c[k] = cosine[first + k];
                s[k] = sine[first + k];
                w[k] = weight[first + k];
            }
            // A missing lane has zero weight, rotation and state: it adds
            // +0.0, which leaves every sum as it is.
            if (count < 4)
                for (std::size_t k = count; k < 4; ++k)
                    re[k] = 0.0;
            auto* sums = sum.data();
            for (std::size_t i = 0; i < sum.size(); ++i)
            {
                double value = sums[i];
                for (int k = 0; k < 4; ++k)
                {
                    value += im[k] * w[k];
                    // The old real part is kept because re is overwritten before im is worked out
                    // from it.
                    const double r = re[k];
                    re[k] = r * c[k] - im[k] * s[k];
                    im[k] = r * s[k] + im[k] * c[k];
                }
                sums[i] = value;
            }
        }
        for (std::size_t i = start; i < end; ++i)
        {
            const double value = sum[i - start];
            double gain = 1.0;
            // Counts from the last sample of the chord, whose gain is therefore 0, as is that of
            // the first sample. Neighbouring chords meet at zero, without a click.
            const auto fromStart = i - start, toEnd = end - 1 - i;
            if (fade > 0 && fromStart < fade)
                gain = static_cast<double> (fromStart) / static_cast<double> (fade);
            else if (fade > 0 && toEnd < fade)
                gain = static_cast<double> (toEnd) / static_cast<double> (fade);
            out[i] = static_cast<float> (value * gain);
        }
    }

    // Scales the finished pad so that its largest sample equals the amplitude, however the
    // partials happened to add up.
    float largest = 0.0f;
    for (float v : out)
        largest = std::max (largest, std::fabs (v));
    // A silent or empty pad is left alone, as there is no peak to divide by.
    if (largest > 0.0f)
        for (float& v : out)
            v = static_cast<float> (v * amplitude / largest);
    return out;
}

} // namespace testkit

namespace testkit
{

// Adds a 55 Hz tone with a 40 ms decay, cut at end or at the end of the buffer. It starts on a
// sine zero, so the attack does not jump.
void addKick (std::vector<float>& out, std::size_t start, std::size_t end, double sampleRate, double peak)
{
    for (std::size_t i = start; i < std::min (end, out.size()); ++i)
    {
        const double t = (double) (i - start) / sampleRate;
        out[i] += (float) (peak * std::exp (-t / 0.04) * std::sin (2.0 * kPi * 55.0 * t));
    }
}

std::vector<float> kickTrack (double bpm, double sampleRate, std::size_t length, double firstKickMs, double peak)
{
    std::vector<float> out (length, 0.0f);
    const double beat = 60.0 / bpm * sampleRate;
    // Milliseconds to samples, kept fractional: 10 ms at 48000 Hz is 480.
    const double first = firstKickMs * 0.001 * sampleRate;
    for (int k = 0;; ++k)
    {
        const auto start = (std::size_t) std::llround (first + k * beat);
        if (start >= length)
            break;
        // The kick stops where the next begins, so tails do not overlap. Both places come from the
        // same formula and agree to the sample.
        addKick (out, start, (std::size_t) std::llround (first + (k + 1) * beat), sampleRate, peak);
    }
    return out;
}

std::vector<float> sectionedTrack (double bpm, double sampleRate)
{
    struct Section
    {
        int bars;
        bool kick, hat, bass, pad;
    };
    // The bars add up to 66, or 264 beats. The bass and pad loops index the buffer directly, so
    // this table and kSectionedTrackBeats have to be changed together.
    static constexpr Section kSections[] = { { 8, true, true, false, false },  { 16, true, true, true, true },
                                             { 8, false, true, false, true },  { 8, true, true, true, false },
                                             { 16, true, true, true, true },   { 8, true, true, false, false },
                                             { 2, false, false, false, false } };
    const double beat = 60.0 / bpm * sampleRate;
    // Rounds from the beat number, so the end of one beat, bar or section is exactly the start of
    // the next.
    auto beatStart = [&] (int k) { return (std::size_t) std::llround (k * beat); };
    const int beats = kSectionedTrackBeats;
    std::vector<float> out (beatStart (beats), 0.0f);
    const double accent = std::pow (10.0, 2.0 / 20.0);
    const auto fade = 0.02 * sampleRate;
    static constexpr double kPadHz[] = { 220.0, 261.6255653005986, 329.6275569128699 }; // A3, C4, E4
    std::uint32_t noise = 0x12345678u;

    int bar = 0;
    for (const auto& section : kSections)
    {
        const std::size_t sectionStart = beatStart (4 * bar), sectionEnd = beatStart (4 * (bar + section.bars));
        for (int b = bar; b < bar + section.bars; ++b)
        {
            // Drums go in beat by beat, the first beat of a bar raised by 2 dB: 0.4 becomes about
            // 0.5.
            for (int k = 4 * b; k < 4 * b + 4; ++k)
            {
                const std::size_t start = beatStart (k), end = beatStart (k + 1);
                if (section.kick)
                    addKick (out, start, end, sampleRate, 0.4 * (k % 4 == 0 ? accent : 1.0));
                if (section.hat)
                    addHat (out, start, sampleRate, noise);
            }
            // The bass fades in and out within each bar, so every bar line has a dip, while the
            // pad below is held across the whole section.
            if (section.bass)
            {
                const std::size_t start = beatStart (4 * b), end = beatStart (4 * b + 4);
                for (std::size_t i = start; i < end; ++i)
                {
                    // The distance to the nearer end serves both fades. At 48000 Hz the fade is
                    // 960 samples, so 480 samples from either end the envelope is 0.5.
                    const double edge = std::min ((double) (i - start), (double) (end - 1 - i));
                    const double envelope = std::min (1.0, edge / fade);
                    // Time runs from the start of the track, not of the bar, so the phase carries
                    // on unbroken from bar to bar.
                    const double t = (double) i / sampleRate;
                    out[i] += (float) (envelope
                                       * (0.35 * std::sin (2.0 * kPi * 55.0 * t) + 0.175 * std::sin (2.0 * kPi * 110.0 * t)));
                }
            }
        }
        if (section.pad)
            for (std::size_t i = sectionStart; i < sectionEnd; ++i)
            {
                const double edge = std::min ((double) (i - sectionStart), (double) (sectionEnd - 1 - i));
                const double envelope = std::min (1.0, edge / fade);
                const double t = (double) i / sampleRate;
                double v = 0.0;
                for (double root : kPadHz)
                    for (int h = 1; h <= 6; ++h)
                        v += 0.04 / h * std::sin (2.0 * kPi * root * h * t);
                out[i] += (float) (envelope * v);
            }
        bar += section.bars;
    }
    return out;
}

} // namespace testkit

namespace testkit
{
namespace
{
// A snare at `start`: 120 ms of noise decaying with 30 ms over a 180 Hz tone.
void addSnare (std::vector<float>& out, std::size_t start, double sampleRate, double peak, std::uint32_t& noise)
{
    const auto length = (std::size_t) (0.12 * sampleRate);
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i)
    {
        // The hats draw on the same state, so adding or removing a snare changes the noise of the
        // drums after it.
        noise = noise * 1664525u + 1013904223u;
        const double white = (double) (noise >> 8) / (double) (1u << 24) * 2.0 - 1.0;
        const double t = (double) i / sampleRate;
        out[start + i] += (float) (peak * std::exp (-t / 0.03) * (0.7 * white + 0.3 * std::sin (2.0 * kPi * 180.0 * t)));
    }
}

// A tone of odd partials 1, 3, 5 (at 1, 1/3, 1/5) over [start, end) with
// 10 ms fades.
void addTone (std::vector<float>& out, std::size_t start, std::size_t end, double sampleRate, double frequency,
              double peak, bool oddPartials)
{
    const double fade = 0.01 * sampleRate;
    // Clamped before the fades are worked out, so a tone cut off by the buffer still fades to zero
    // at its last sample.
    end = std::min (end, out.size());
    for (std::size_t i = start; i < end; ++i)
    {
        const double edge = std::min ((double) (i - start), (double) (end - 1 - i));
        const double t = (double) i / sampleRate;
        double v = std::sin (2.0 * kPi * frequency * t);
        if (oddPartials)
            v += std::sin (2.0 * kPi * 3.0 * frequency * t) / 3.0 + std::sin (2.0 * kPi * 5.0 * frequency * t) / 5.0;
        // A tone shorter than the two fades together does not reach its full level.
        out[i] += (float) (peak * std::min (1.0, edge / fade) * v);
    }
}
} // namespace

// Builds a whole arranged song and returns its true section starts, labels and end beat along with
// the audio. Positions are in beats until the helper at turns them into samples.
SongTrack songTrack (SongStyle style, double bpm, double sampleRate, int pickupBeats, bool pickupKicks)
{
    // One bit per part, so a section can hold a combination and be tested with &.
    enum Part
    {
        kick = 1,
        hat = 2,
        snare = 4,
        bass = 8,
        pad = 16,
        lead = 32,
        riser = 64
    };
    struct Section
    {
        const char* label;
        int parts;
    };
    // Ten sections, 80 bars in all. Neighbours may share a label while their parts differ, and
    // each still gets its own entry in the results.
    static constexpr Section kSections[] = {
        { "intro", kick | hat },
        { "build", kick | hat | bass | riser },
        { "drop", kick | hat | snare | bass | pad },
        { "drop", kick | hat | snare | bass | pad | lead },
        { "breakdown", pad | lead },
        { "build", kick | snare | pad | riser },
        { "drop", kick | hat | snare | bass | pad },
        { "drop", kick | hat | snare | bass | pad | lead },
        { "outro", kick | hat | bass },
        { "outro", kick | hat },
    };
    constexpr int kBarsPerSection = 8;
    // Steps (sixteenths of a bar) of each drum in the four styles.
    struct Pattern
    {
        std::uint16_t kick, hat, snare;
    };
    // Sets bit s for step s: steps 0, 4, 8 and 12 give 0x1111, a drum on each beat.
    auto steps = [] (std::initializer_list<int> list) {
        std::uint16_t bits = 0;
        for (int s : list)
            bits = (std::uint16_t) (bits | (1u << s));
        return bits;
    };
    // Indexed by the style's number, so the rows must keep the order of the enumerators.
    const Pattern patterns[] = {
        { steps ({ 0, 4, 8, 12 }), steps ({ 2, 6, 10, 14 }), steps ({ 4, 12 }) },
        { steps ({ 0, 4, 8, 12 }), 0xFFFF, steps ({ 12 }) },
        { steps ({ 0, 10 }), steps ({ 0, 2, 4, 6, 8, 10, 12, 14 }), steps ({ 4, 12 }) },
        { steps ({ 0, 8 }), steps ({ 0, 2, 4, 6, 8, 10, 12, 14 }), steps ({ 4, 12 }) },
    };
    const auto& pattern = patterns[(int) style];
    // vi IV I V in C: bass roots and pad triads; pop changes chord every
    // bar, the others every two bars.
    static constexpr double kRoots[] = { 55.0, 43.653528929125486, 65.40639132514966, 48.999429497718666 };
    // Row for row these belong over kRoots, since one chord index picks both.
    static constexpr double kTriads[][3] = { { 220.0, 261.6255653005986, 329.6275569128699 },
                                             { 174.61411571650194, 220.0, 261.6255653005986 },
                                             { 261.6255653005986, 329.6275569128699, 391.99543598174927 },
                                             { 195.99771799087463, 246.94165062806206, 293.6647679174076 } };
    const double beat = 60.0 / bpm * sampleRate;
    auto at = [&] (double beats) { return (std::size_t) std::llround (beats * beat); };
    const int sections = (int) std::size (kSections);
    // 320 beats after the pickup, so a pickup of 2 ends on beat 322.
    const int lastBeat = pickupBeats + 4 * kBarsPerSection * sections;

    SongTrack song;
    // One bar longer than the song, so that the last sounds can ring out; endBeat leaves that bar
    // out.
    song.signal.assign (at (lastBeat + 4), 0.0f);
    song.endBeat = lastBeat;
    auto& out = song.signal;
    std::uint32_t noise = 0x2468ACE1u;
    const int barsPerChord = style == SongStyle::pop ? 1 : 2;

    // Plays the steps of one bar from fromStep on. The start may be negative for a pickup: with
    // one pickup beat the bar starts at -3 and step 12 lands on beat 0. That holds for pickups of
    // up to four beats.
    auto drums = [&] (int parts, double barStartBeat, int fromStep) {
        for (int s = fromStep; s < 16; ++s)
        {
            const double b = barStartBeat + s * 0.25;
            const std::size_t start = at (b), end = at (b + 0.25);
            if ((parts & kick) != 0 && (pattern.kick >> s & 1) != 0)
                addKick (out, start, at (b + 1.0), sampleRate, s == 0 ? 0.45 : 0.38);
            if ((parts & hat) != 0 && (pattern.hat >> s & 1) != 0)
            {
                // The hat is drawn into a buffer of its own so that the style's gain can be
                // applied. The added 40 ms gives room for its whole length.
                std::vector<float> one (end - start + (std::size_t) (0.04 * sampleRate), 0.0f);
                addHat (one, 0, sampleRate, noise);
                const float gain = style == SongStyle::techno ? 0.6f : 1.0f;
                for (std::size_t i = 0; i < one.size() && start + i < out.size(); ++i)
                    out[start + i] += gain * one[i];
            }
            if ((parts & snare) != 0 && (pattern.snare >> s & 1) != 0)
                addSnare (out, start, sampleRate, 0.2, noise);
        }
    };

    // The pickup: the last beats of a bar before bar 1.
    if (pickupBeats > 0)
        drums ((pickupKicks ? kick : 0) | hat | snare, pickupBeats - 4, 16 - 4 * pickupBeats);

    for (int si = 0; si < sections; ++si)
    {
        const int parts = kSections[si].parts;
        const int firstBar = si * kBarsPerSection;
        // The first section starts after the pickup: with 2 pickup beats the entries are 2, 34, 66
        // and so on.
        song.sectionBeats.push_back (pickupBeats + 4 * firstBar);
        song.labels.push_back (kSections[si].label);
        for (int bar = firstBar; bar < firstBar + kBarsPerSection; ++bar)
        {
            const double barStart = pickupBeats + 4.0 * bar;
            // With two bars per chord, bars 0 and 1 use chord 0, and bars 2 and 3 chord 1. The
            // cycle lasts 8 bars, or 4 in pop, so each section begins on chord 0.
            const int chord = (bar / barsPerChord) % 4;
            drums (parts, barStart, 0);
            if ((parts & bass) != 0)
            {
                const double root = kRoots[chord];
                switch (style)
                {
                    case SongStyle::house: // off-beat eighths
                        for (int q = 0; q < 4; ++q)
                            addTone (out, at (barStart + q + 0.5), at (barStart + q + 0.95), sampleRate, root * 2.0, 0.22,
                                     false);
                        break;
                    case SongStyle::techno: // a rumble on the sixteenths between the kicks
                        // Steps 0, 4, 8 and 12 are skipped to leave room for the kick.
                        for (int s = 0; s < 16; ++s)
                            if (s % 4 != 0)
                                addTone (out, at (barStart + s * 0.25), at (barStart + s * 0.25 + 0.22), sampleRate, root,
                                         0.18, false);
                        break;
                    case SongStyle::breaks: // held over the bar
                        addTone (out, at (barStart), at (barStart + 4.0), sampleRate, root, 0.25, false);
                        break;
                    case SongStyle::pop: // roots on the beats
                        // Notes last 0.9 of a beat, so a short gap separates them even when the
                        // root repeats.
                        for (int q = 0; q < 4; ++q)
                            addTone (out, at (barStart + q), at (barStart + q + 0.9), sampleRate, root, 0.22, false);
                        break;
                }
            }
            if ((parts & pad) != 0)
                for (double f : kTriads[chord])
                    addTone (out, at (barStart), at (barStart + 4.0), sampleRate, f, 0.05, true);
            if ((parts & lead) != 0)
                for (int e = 0; e < 8; ++e)
                    addTone (out, at (barStart + e * 0.5), at (barStart + e * 0.5 + 0.45), sampleRate,
                             2.0 * kTriads[chord][(e * 5 + bar) % 3] * (e % 4 == 3 ? 2.0 : 1.0), 0.06, true);
        }
        if ((parts & riser) != 0)
        {
            // The 8 here has to follow kBarsPerSection if that changes.
            const std::size_t start = at (pickupBeats + 4.0 * firstBar), end = at (pickupBeats + 4.0 * (firstBar + 8));
            float previous = 0.0f;
            for (std::size_t i = start; i < end; ++i)
            {
                noise = noise * 1664525u + 1013904223u;
                const auto white = (float) ((double) (noise >> 8) / (double) (1u << 24) * 2.0 - 1.0);
                // Runs from 0 to almost 1 over the section and is squared below, so the noise
                // swells late: halfway through, its level is 0.03 of the final 0.12.
                const double rise = (double) (i - start) / (double) (end - start);
                out[i] += (float) (0.12 * rise * rise * (white - previous));
                previous = white;
            }
        }
    }
    return song;
}

} // namespace testkit
