// The engine's windowed-sinc converter against libsamplerate's fastest and
// medium-quality sinc converters, 44.1 kHz to 48 kHz and back:
//  - time to convert one second of stereo audio (a 60 s signal per run),
//  - pass-band ripple: spread of the gain of sine tones from 20 Hz up,
//  - stop-band attenuation: the strongest alias (tones between the new and
//    the old Nyquist frequency) or image (of tones up to 20 kHz) left in the
//    output, relative to the tone.
// Prints a table after Google Benchmark's own report.

#include "Source/Audio/DSP/Float2Module/SRC/Float2_SamplingFunctionSRC.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using vqxfrm::Float2;
using vqxfrm::f2dsp::SamplingFunctionSRC;

constexpr double kPi = 3.14159265358979323846;
constexpr int kSignalSeconds = 60;
constexpr int kBlockFrames = 2048; // input frames per call, as the reader converter feeds

struct RatePair
{
    int input;
    int output;
    const char* name;
};

constexpr RatePair kPairs[] = { { 44100, 48000, "44.1k->48k" }, { 48000, 44100, "48k->44.1k" } };

//==============================================================================
// A converter under test: interleaved stereo floats in, interleaved stereo out.
// prepare() allocates; run() converts the whole input from a reset state and
// returns the output frames written into the prepared buffer.
class Converter
{
public:
    virtual ~Converter() = default;
    virtual void prepare (RatePair pair, std::size_t inputFrames) = 0;
    virtual std::size_t run (const std::vector<Float2>& input) = 0;
    // The returned buffer is longer than the converted signal, since prepare() adds slack. A
    // caller must use the frame count from run() as the valid length, and must finish reading
    // before the next run() overwrites it.
    const std::vector<Float2>& output() const { return out; }

protected:
    std::vector<Float2> out;
};

class SincConverter final : public Converter
{
public:
    void prepare (RatePair pair, std::size_t inputFrames) override
    {
        src.init (pair.input, pair.output);
        // The bound is computed for the whole input at once although run() feeds it in blocks, so
        // one extra block of room is added.
        out.assign ((std::size_t) src.getMaxOutputNum ((int) inputFrames) + kBlockFrames, Float2());
    }

    std::size_t run (const std::vector<Float2>& input) override
    {
        // prepare() is called once and run() many times, so the filter history of the previous
        // signal has to go before the next one starts.
        src.reset();
        std::size_t written = 0;
        for (std::size_t done = 0; done < input.size(); done += kBlockFrames)
        {
            // The last block is usually shorter: 44100 input frames make 21 blocks of 2048 and one
            // of 1092.
            const auto count = (int) std::min<std::size_t> (kBlockFrames, input.size() - done);
            written += (std::size_t) src.convertSpecifyingInputNum (input.data() + done, out.data() + written, count);
        }
        return written;
    }

private:
    SamplingFunctionSRC<Float2> src;
};

class LibsamplerateConverter final : public Converter
{
public:
    explicit LibsamplerateConverter (int converterType) : type (converterType) {}
    ~LibsamplerateConverter() override
    {
        if (state != nullptr)
            src_delete (state);
    }

    void prepare (RatePair pair, std::size_t inputFrames) override
    {
        if (state != nullptr)
            src_delete (state);
        int error = 0;
        state = src_new (type, 2, &error);
        ratio = (double) pair.output / pair.input;
        // Room for the scaled length plus 8192 spare frames. One second at 44.1 kHz needs about
        // 48000 output frames and gets about 56192.
        out.assign ((std::size_t) std::ceil ((double) inputFrames * ratio) + 4 * kBlockFrames, Float2());
    }

    std::size_t run (const std::vector<Float2>& input) override
    {
        src_reset (state);
        std::size_t done = 0;
        std::size_t written = 0;
        // Each pass offers the next block and appends what comes out. Once the input is used up,
        // count is 0 and the loop goes on calling with end_of_input set, which drains the frames
        // still held in the filter.
        for (;;)
        {
            const auto count = std::min<std::size_t> (kBlockFrames, input.size() - done);
            SRC_DATA data {};
            // The cast relies on Float2 being two packed floats, left then right, which is the
            // interleaved layout of the two channels given to src_new.
            data.data_in = reinterpret_cast<const float*> (input.data() + done);
            data.input_frames = (long) count;
            data.data_out = reinterpret_cast<float*> (out.data() + written);
            data.output_frames = (long) (out.size() - written);
            data.end_of_input = done + count == input.size() ? 1 : 0;
            data.src_ratio = ratio;
            // An error ends the conversion early, and the frames written so far are still
            // returned.
            if (src_process (state, &data) != 0)
                break;
            // The library may take fewer frames than it was offered. Advancing by the number used
            // offers the rest again, and end_of_input is worked out afresh from the new position.
            done += (std::size_t) data.input_frames_used;
            written += (std::size_t) data.output_frames_gen;
            if (data.end_of_input && data.output_frames_gen == 0)
                break;
        }
        return written;
    }

private:
    int type;
    SRC_STATE* state = nullptr;
    double ratio = 1.0;
};

// A contender's name is both its table label and part of its benchmark name. The factory is called
// separately for timing and for the quality measurement, so the two never share a converter.
struct Contender
{
    const char* name;
    std::unique_ptr<Converter> (*make)();
};

// The engine's converter must stay first, because printTable() takes entry 0 as the numerator of
// the ours/peer column.
const Contender kContenders[] = {
    { "sinc29 (ours)", [] { return std::unique_ptr<Converter> (new SincConverter()); } },
    { "libsamplerate fastest", [] { return std::unique_ptr<Converter> (new LibsamplerateConverter (SRC_SINC_FASTEST)); } },
    { "libsamplerate medium", [] { return std::unique_ptr<Converter> (new LibsamplerateConverter (SRC_SINC_MEDIUM_QUALITY)); } },
};

//==============================================================================
// Signals and measurements

std::vector<Float2> musicLikeSignal (int rate, int seconds)
{
    // The fixed seed gives all contenders the same samples, so their times compare like with like.
    std::minstd_rand engine (2024);
    std::vector<Float2> frames ((std::size_t) rate * (std::size_t) seconds);
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        const double t = (double) i / rate;
        // The remainder runs from 0 to 20000, which maps to -1 to 1 and then to -0.05 to 0.05. The
        // noise is added on the left and subtracted on the right, and the left peak stays within
        // 0.4 + 0.1 + 0.05 = 0.55.
        const float noise = 0.05f * ((float) (engine() % 20001) / 10000.0f - 1.0f);
        frames[i] = Float2 ((float) (0.4 * std::sin (2.0 * kPi * 110.0 * t) + 0.1 * std::sin (2.0 * kPi * 3520.0 * t)) + noise,
                            (float) (0.3 * std::sin (2.0 * kPi * 220.0 * t + 1.0) + 0.1 * std::sin (2.0 * kPi * 9000.0 * t)) - noise);
    }
    return frames;
}

std::vector<Float2> tone (double frequency, int rate, std::size_t length, double amplitude)
{
    std::vector<Float2> frames (length);
    for (std::size_t i = 0; i < length; ++i)
        frames[i] = Float2 ((float) (amplitude * std::sin (2.0 * kPi * frequency * (double) i / rate)));
    return frames;
}

// Where a frequency lands after sampling at `rate`.
double folded (double frequency, double rate)
{
    // The frequency must not be negative, as fmod keeps the sign. At a rate of 44100, a tone of
    // 23000 lies above 22050 and lands at 44100 - 23000 = 21100.
    auto f = std::fmod (frequency, rate);
    return f > rate / 2.0 ? rate - f : f;
}

// Amplitude of the component at `frequency` in the left channel, Hann window,
// away from the first and last frames (onset and the peer's end flush).
double amplitudeAt (const std::vector<Float2>& frames, std::size_t length, double frequency, double rate)
{
    const std::size_t margin = 4096;
    // This also keeps n at 4096 or more, so the window's division by n - 1 is valid. The 0.0 for a
    // short output becomes -240 dB in toDb() instead of an error.
    if (length < 3 * margin)
        return 0.0;
    const auto n = length - 2 * margin;
    std::complex<double> sum;
    double windowSum = 0.0;
    // The rotor is turned by one fixed complex step per sample, which avoids a sine and cosine
    // call for each. Rounding errors would build up in the repeated products, so the loop
    // recomputes the exact phase after every 1024 samples.
    const auto step = std::polar (1.0, -2.0 * kPi * frequency / rate);
    std::complex<double> rotor (1.0, 0.0);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * kPi * (double) i / (double) (n - 1));
        sum += window * (double) frames[margin + i].left * rotor;
        windowSum += window;
        if ((i & 1023) == 1023)
            rotor = std::polar (1.0, -2.0 * kPi * frequency * (double) (i + 1) / rate);
        else
            rotor *= step;
    }
    // A real sine puts half its amplitude at the positive frequency and half at the negative one,
    // hence the factor 2. Dividing by the window sum removes the window's own gain, so a 0.5 tone
    // reads about 0.5.
    return 2.0 * std::abs (sum) / windowSum;
}

// The floor avoids the logarithm of zero and limits results to -240 dB. That is above the -300
// that measureQuality() starts from, so the first measured value always replaces it.
double toDb (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1e-12)); }

struct Quality
{
    double rippleTo16k = 0.0;
    double rippleTo20k = 0.0;
    double stopBandDb = 0.0; // strongest alias or image, relative to the tone (negative)
};

// Sends single tones through one prepared converter and reads back their level and that of their
// mirror product. This depends on run() resetting the converter, or the tail of one tone would
// leak into the next.
Quality measureQuality (Converter& converter, RatePair pair)
{
    constexpr double amplitude = 0.5;
    const std::size_t length = (std::size_t) pair.input; // one second per tone
    converter.prepare (pair, length);

    Quality quality;
    double min16 = 1e9, max16 = -1e9, min20 = 1e9, max20 = -1e9;
    double strongest = -300.0;

    // Pass band: 31 tones spaced evenly in log frequency from 20 Hz to 20 kHz.
    for (int k = 0; k <= 30; ++k)
    {
        // The exponent makes each tone 10^0.1, about 1.26 times, the one before: 20 Hz at k = 0,
        // about 632 Hz at k = 15, 20 kHz at k = 30. The tone at k = 29 is about 15887 Hz, so only
        // the last one is left out of the 16 kHz ripple.
        const double f = 20.0 * std::pow (1000.0, k / 30.0);
        const auto written = converter.run (tone (f, pair.input, length, amplitude));
        const double gain = toDb (amplitudeAt (converter.output(), written, f, pair.output) / amplitude);
        if (f <= 16000.0 + 1e-6)
        {
            min16 = std::min (min16, gain);
            max16 = std::max (max16, gain);
        }
        min20 = std::min (min20, gain);
        max20 = std::max (max20, gain);

        if (pair.output > pair.input)
        {
            // From 44.1 to 48 kHz a 20 Hz tone has its image at 44080, which folds to 3920, and a
            // 20 kHz tone has it at 24100, which folds to 23900. The image is thus 3900 Hz above
            // the tone and never measured on top of it.
            const double image = folded (pair.input - f, pair.output);
            strongest = std::max (strongest, toDb (amplitudeAt (converter.output(), written, image, pair.output) / amplitude));
        }
    }

    // Stop band of a downsampler: every tone between the two Nyquist frequencies.
    if (pair.output < pair.input)
    {
        // From 48 to 44.1 kHz this gives 19 tones from 22100 to 23900 Hz, whose aliases fall
        // between 22000 and 20200 Hz.
        for (double f = pair.output / 2.0 + 50.0; f < pair.input / 2.0; f += 100.0)
        {
            const auto written = converter.run (tone (f, pair.input, length, amplitude));
            const double alias = folded (f, pair.output);
            strongest = std::max (strongest, toDb (amplitudeAt (converter.output(), written, alias, pair.output) / amplitude));
        }
    }

    // Taking the difference cancels a constant gain offset, so ripple shows only how uneven the
    // gain is.
    quality.rippleTo16k = max16 - min16;
    quality.rippleTo20k = max20 - min20;
    quality.stopBandDb = strongest;
    return quality;
}

//==============================================================================
// Timing through Google Benchmark; the reporter keeps each run's time.

std::string runName (const RatePair& pair, const Contender& contender)
{
    // The timing results are stored and looked up under this string. An option that adds a suffix
    // to the benchmark's name, such as Iterations(), would make the lookup in printTable() miss.
    return std::string ("convert60s/") + pair.name + "/" + contender.name;
}

class RecordingReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        // Aggregates and failed runs are skipped, and a later run of the same name replaces the
        // earlier one.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
                milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime(); // unit set to ms below
        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> milliseconds;
};

void registerTimings()
{
    for (const auto& pair : kPairs)
        for (const auto& contender : kContenders)
        {
            // The lambda runs later, from RunSpecifiedBenchmarks(). It may hold the contender by
            // reference because kContenders lives as long as the program.
            benchmark::RegisterBenchmark (runName (pair, contender).c_str(), [pair, &contender] (benchmark::State& state)
            {
                // Building the signal and allocating the buffers happen before the timed loop, so
                // the time covers run() alone.
                const auto input = musicLikeSignal (pair.input, kSignalSeconds);
                auto converter = contender.make();
                converter->prepare (pair, input.size());
                std::size_t written = 0;
                for (auto _ : state)
                {
                    written = converter->run (input);
                    benchmark::DoNotOptimize (converter->output().data());
                }
                state.counters["output_frames"] = (double) written;
                state.SetItemsProcessed ((std::int64_t) state.iterations() * (std::int64_t) input.size());
            })->Unit (benchmark::kMillisecond);
        }
}

void printTable (const RecordingReporter& reporter)
{
    std::printf ("\nSample-rate conversion, %d s stereo signal, blocks of %d input frames\n", kSignalSeconds, kBlockFrames);
    std::printf ("ripple: max - min gain of sine tones; stop band: strongest alias (downsampling, tones between the\n"
                 "new and old Nyquist) or image (upsampling, of tones up to 20 kHz), relative to the tone\n\n");
    std::printf ("%-11s %-22s %12s %10s %13s %13s %14s\n", "pair", "converter", "ms / s audio", "ours/peer",
                 "ripple<=16k", "ripple<=20k", "stop band dB");

    for (const auto& pair : kPairs)
    {
        const auto ours = reporter.milliseconds.find (runName (pair, kContenders[0]));
        for (const auto& contender : kContenders)
        {
            auto converter = contender.make();
            const auto quality = measureQuality (*converter, pair);
            const auto found = reporter.milliseconds.find (runName (pair, contender));
            // Dividing by the 60 s of the signal gives milliseconds per second of audio: a run of
            // 120 ms shows as 2.0. A case that was filtered out or failed has no entry and shows
            // 0.
            const double perSecond = found != reporter.milliseconds.end() ? found->second / kSignalSeconds : 0.0;
            // Ours / peer time: below 1, ours is faster.
            const double ratio = found != reporter.milliseconds.end() && ours != reporter.milliseconds.end() && found->second > 0.0
                                     ? ours->second / found->second
                                     : 0.0;
            std::printf ("%-11s %-22s %12.3f %10.2f %10.4f dB %10.4f dB %14.1f\n", pair.name, contender.name, perSecond, ratio,
                         quality.rippleTo16k, quality.rippleTo20k, quality.stopBandDb);
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    registerTimings();
    // Initialize() removes the flags it knows from argv, so whatever remains afterwards is
    // reported as unrecognized and ends the program.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    printTable (reporter);
    return 0;
}
