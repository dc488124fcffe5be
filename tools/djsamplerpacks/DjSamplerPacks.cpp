// djsamplerpacks FOLDER
//
// Makes the 32 sounds of the four sampler packs the application ships into
// FOLDER (resources/bundle/SamplerPack): one folder per pack, named as the
// pack, holding one WAV per sample, named as the sample ("909 Pack/909
// Rim.wav"). Every sound is synthesised here: drum hits from decaying
// sines and filtered noise, effects from sweeps and noise risers, and the
// voice-like sounds from a pulse train through three formant resonators
// gliding between vowels. 44,100 Hz mono 16-bit, 0.1 to 1.3 s, peak -2 dB;
// the same bytes on every run. Exits with 0, 1 with a line on standard
// error when a file cannot be written, 2 for a usage error.
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr double kTwoPi = 2.0 * M_PI;

using Sound = std::vector<double>;

// Deterministic white noise in -1..1.
struct Noise
{
    std::uint32_t state;
    explicit Noise (std::uint32_t seed) : state (seed) {}
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / 8388608.0 - 1.0;
    }
};

// A two-pole filter (the usual biquad forms).
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void bandPass (double hz, double q)
    {
        const double w = kTwoPi * hz / kRate, alpha = std::sin (w) / (2.0 * q), a0 = 1.0 + alpha;
        b0 = alpha / a0;
        b1 = 0.0;
        b2 = -alpha / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    void highPass (double hz)
    {
        const double w = kTwoPi * hz / kRate, alpha = std::sin (w) / (2.0 * 0.7071), a0 = 1.0 + alpha, c = std::cos (w);
        b0 = (1.0 + c) / 2.0 / a0;
        b1 = -(1.0 + c) / a0;
        b2 = b0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double process (double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

int frames (double seconds) { return (int) (seconds * kRate); }

// A sine whose frequency glides exponentially from `from` to `to` Hz, with
// an exponential decay of `decay` per second.
Sound sweep (double seconds, double from, double to, double decay, double level = 1.0)
{
    Sound s ((size_t) frames (seconds));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / kRate;
        const double hz = from * std::pow (to / from, t / seconds);
        phase += kTwoPi * hz / kRate;
        s[i] = level * std::exp (-decay * t) * std::sin (phase);
    }
    return s;
}

// Noise through a band-pass (q) or a high-pass (q of 0), decaying.
Sound noise (double seconds, double hz, double q, double decay, std::uint32_t seed, double level = 1.0)
{
    Sound s ((size_t) frames (seconds));
    Noise n (seed);
    Biquad f;
    if (q > 0.0)
        f.bandPass (hz, q);
    else
        f.highPass (hz);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = level * std::exp (-decay * (double) i / kRate) * f.process (n.next());
    return s;
}

// `b` added into `a` from `at` seconds on (a grows as needed).
Sound& mix (Sound& a, const Sound& b, double at = 0.0, double gain = 1.0)
{
    const auto start = (size_t) frames (at);
    if (a.size() < start + b.size())
        a.resize (start + b.size(), 0.0);
    for (size_t i = 0; i < b.size(); ++i)
        a[start + i] += gain * b[i];
    return a;
}
Sound mix (Sound&& a, const Sound& b, double at = 0.0, double gain = 1.0)
{
    Sound out (std::move (a));
    mix (out, b, at, gain);
    return out;
}

// Multiplies by an envelope of time and length.
Sound shaped (Sound s, const std::function<double (double t, double length)>& envelope)
{
    const double length = (double) s.size() / kRate;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] *= envelope ((double) i / kRate, length);
    return s;
}

// A sum of square waves at inharmonic ratios (the metal of hats and
// cymbals), high-passed, decaying.
Sound metal (double seconds, double base, double decay, double highPass)
{
    static const double ratios[] = { 2.0, 3.0, 4.16, 5.43, 6.79, 8.21 };
    Sound s ((size_t) frames (seconds));
    Biquad f;
    f.highPass (highPass);
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / kRate;
        double x = 0.0;
        for (const double r : ratios)
            x += std::sin (kTwoPi * base * r * t) >= 0.0 ? 1.0 : -1.0;
        s[i] = std::exp (-decay * t) * f.process (x / 6.0);
    }
    return s;
}

// Vowels by their first three formants (Hz).
struct Vowel
{
    double f1, f2, f3;
};
constexpr Vowel kA { 750, 1200, 2500 }, kE { 500, 1800, 2500 }, kI { 300, 2200, 2900 }, kO { 500, 900, 2400 },
    kU { 320, 800, 2300 }, kAe { 660, 1700, 2400 };

// A segment of voice: `seconds` long, gliding from one vowel to another,
// the pitch from f0 to f0end.
struct Syllable
{
    double seconds;
    Vowel from, to;
    double f0, f0end;
};

// A pulse train through three band-passes that follow the vowels, with a
// short fade at each syllable's ends.
Sound voice (const std::vector<Syllable>& syllables, double gap = 0.03)
{
    Sound out;
    double at = 0.0;
    for (const auto& syl : syllables)
    {
        Sound s ((size_t) frames (syl.seconds));
        Biquad f[3];
        double phase = 0.0;
        for (size_t i = 0; i < s.size(); ++i)
        {
            const double k = (double) i / (double) s.size();
            const Vowel v { syl.from.f1 + (syl.to.f1 - syl.from.f1) * k, syl.from.f2 + (syl.to.f2 - syl.from.f2) * k,
                            syl.from.f3 + (syl.to.f3 - syl.from.f3) * k };
            if (i % 32 == 0)
            {
                f[0].bandPass (v.f1, 8.0);
                f[1].bandPass (v.f2, 10.0);
                f[2].bandPass (v.f3, 12.0);
            }
            const double f0 = syl.f0 + (syl.f0end - syl.f0) * k;
            phase += f0 / kRate;
            const double pulse = 2.0 * (phase - std::floor (phase)) - 1.0; // sawtooth: a rich source
            const double x = f[0].process (pulse) + 0.6 * f[1].process (pulse) + 0.3 * f[2].process (pulse);
            const double fade = std::min ({ 1.0, k * syl.seconds / 0.02, (1.0 - k) * syl.seconds / 0.04 });
            s[i] = x * fade;
        }
        mix (out, s, at);
        at += syl.seconds + gap;
    }
    return out;
}

// Keeps only the first `on` of every `period` seconds.
Sound gated (Sound s, double period, double on)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (std::fmod ((double) i / kRate, period) > on)
            s[i] = 0.0;
    return s;
}

Sound kick (double seconds, double from, double to, double decay)
{
    return shaped (sweep (seconds, from, to, 0.0), [decay] (double t, double) { return std::exp (-decay * t); });
}

Sound clap (double seconds, std::uint32_t seed)
{
    Sound s;
    for (int burst = 0; burst < 3; ++burst)
        mix (s, noise (0.012, 1200.0, 1.2, 200.0, seed + (std::uint32_t) burst), 0.011 * burst);
    return mix (s, noise (seconds, 1100.0, 1.0, 14.0 / seconds, seed + 7u, 0.8), 0.033);
}

Sound siren (double seconds, double low, double high, double rate, bool square)
{
    Sound s ((size_t) frames (seconds));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double t = (double) i / kRate;
        const double hz = low + (high - low) * 0.5 * (1.0 - std::cos (kTwoPi * rate * t));
        phase += kTwoPi * hz / kRate;
        s[i] = square ? (std::sin (phase) >= 0.0 ? 0.5 : -0.5) : std::sin (phase);
    }
    return shaped (s, [] (double t, double length) { return std::min (1.0, std::min (t / 0.01, (length - t) / 0.15)); });
}

// Karplus-Strong string with two echoes.
Sound pluckEcho (double hz)
{
    const auto period = (size_t) (kRate / hz);
    std::vector<double> line (period);
    Noise n (99u);
    for (auto& v : line)
        v = n.next();
    Sound pluck ((size_t) frames (0.35));
    for (size_t i = 0; i < pluck.size(); ++i)
    {
        const size_t k = i % period;
        pluck[i] = line[k];
        line[k] = 0.498 * (line[k] + line[(k + 1) % period]);
    }
    Sound s;
    mix (s, pluck);
    mix (s, pluck, 0.3, 0.5);
    return mix (s, pluck, 0.6, 0.25);
}

Sound riser (double seconds, double from, double to, std::uint32_t seed)
{
    Sound s ((size_t) frames (seconds));
    Noise n (seed);
    Biquad f;
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double k = (double) i / (double) s.size();
        const double hz = from * std::pow (to / from, k);
        if (i % 64 == 0)
            f.bandPass (hz, 3.0);
        phase += kTwoPi * hz * 0.5 / kRate;
        s[i] = k * (f.process (n.next()) * 2.0 + 0.3 * std::sin (phase)) * std::min (1.0, (1.0 - k) * seconds / 0.03);
    }
    return s;
}

struct Sample
{
    const char* pack;
    const char* name;
    std::function<Sound()> make;
};

std::vector<Sample> samples()
{
    return {
        { "Essentials Pack", "Clapsnare", [] { return mix (clap (0.35, 11u), kick (0.15, 220.0, 180.0, 30.0), 0.0, 0.5); } },
        { "Essentials Pack", "Short Clapsnare", [] { return clap (0.12, 21u); } },
        { "Essentials Pack", "Drop FX", [] { auto s = sweep (1.1, 1400.0, 45.0, 1.5); return mix (s, noise (1.1, 800.0, 0.0, 3.0, 31u, 0.2)); } },
        { "Essentials Pack", "Horn", [] {
              Sound s;
              for (const double hz : { 233.08, 293.66, 349.23 })
                  mix (s, siren (0.8, hz, hz * 1.01, 5.0, true), 0.0, 0.5);
              return s; } },
        { "Essentials Pack", "Kick", [] { return kick (0.4, 150.0, 48.0, 9.0); } },
        { "Essentials Pack", "Hat", [] { return noise (0.1, 7000.0, 0.0, 45.0, 41u); } },
        { "Essentials Pack", "Razer", [] { return gated (siren (0.7, 180.0, 720.0, 9.0, true), 0.0556, 0.045); } },
        { "Essentials Pack", "Siren", [] { return siren (1.2, 620.0, 940.0, 2.5, false); } },
        { "909 Pack", "909 Snare", [] { auto s = kick (0.2, 240.0, 185.0, 25.0); return mix (s, noise (0.25, 3000.0, 0.0, 18.0, 51u, 0.7)); } },
        { "909 Pack", "909 Clap", [] { return clap (0.3, 61u); } },
        { "909 Pack", "909 Rim", [] { auto s = kick (0.06, 1700.0, 1650.0, 90.0); return mix (s, kick (0.06, 480.0, 470.0, 70.0), 0.0, 0.7); } },
        { "909 Pack", "909 Mid Tom", [] { return kick (0.45, 165.0, 118.0, 8.0); } },
        { "909 Pack", "909 Kick Mattack", [] { auto s = kick (0.5, 180.0, 50.0, 7.0); return mix (s, noise (0.01, 4000.0, 0.0, 300.0, 71u, 0.8)); } },
        { "909 Pack", "909 Closed Hat", [] { return metal (0.09, 410.0, 55.0, 7000.0); } },
        { "909 Pack", "909 Cymbals", [] { auto s = metal (1.3, 380.0, 3.0, 5000.0); return mix (s, noise (1.3, 8000.0, 0.0, 3.5, 81u, 0.4)); } },
        { "909 Pack", "909 Ride Mid", [] { auto s = metal (1.0, 520.0, 3.5, 3000.0); return mix (s, sweep (1.0, 3300.0, 3300.0, 4.0, 0.2)); } },
        { "FX Pack", "Guitar Delay Shot", [] { return pluckEcho (196.0); } },
        { "FX Pack", "Zap Stutter", [] { Sound s; for (int k = 0; k < 4; ++k) mix (s, sweep (0.09, 2400.0, 300.0, 10.0), 0.12 * k); return s; } },
        { "FX Pack", "Rise Up FX", [] { auto s = riser (1.2, 200.0, 4000.0, 91u); return mix (s, sweep (1.2, 110.0, 880.0, 0.0, 0.3)); } },
        { "FX Pack", "Zapp", [] { return sweep (0.22, 2500.0, 90.0, 6.0); } },
        { "FX Pack", "Laser", [] {
              Sound s ((size_t) frames (0.4));
              double phase = 0.0;
              for (size_t i = 0; i < s.size(); ++i)
              {
                  const double t = (double) i / kRate;
                  const double hz = 3000.0 * std::pow (0.05, t / 0.4) * (1.0 + 0.3 * std::sin (kTwoPi * 60.0 * t));
                  phase += kTwoPi * hz / kRate;
                  s[i] = std::exp (-3.0 * t) * std::sin (phase);
              }
              return s; } },
        { "FX Pack", "Dub Siren", [] { return siren (1.3, 300.0, 1200.0, 1.6, true); } },
        { "FX Pack", "Riser FX", [] { return riser (1.3, 400.0, 9000.0, 101u); } },
        { "FX Pack", "Noise", [] { return shaped (noise (0.6, 300.0, 0.0, 0.0, 111u), [] (double t, double length) { return std::min (1.0, (length - t) / 0.4); }); } },
        { "Voice Pack", "What", [] { auto s = voice ({ { 0.3, kU, kA, 180.0, 150.0 } }); return mix (s, noise (0.05, 3500.0, 2.0, 40.0, 121u, 0.8), 0.33); } },
        { "Voice Pack", "Awh", [] { return voice ({ { 0.55, kA, kU, 170.0, 120.0 } }); } },
        { "Voice Pack", "Yeah", [] { return voice ({ { 0.45, kI, kAe, 190.0, 140.0 } }); } },
        { "Voice Pack", "Drop", [] { auto s = noise (0.02, 500.0, 1.0, 100.0, 131u, 0.8); return mix (s, voice ({ { 0.35, kA, kO, 140.0, 100.0 } }), 0.02); } },
        { "Voice Pack", "Gangster Music", [] {
              return voice ({ { 0.18, kAe, kA, 150.0, 160.0 }, { 0.16, kE, kI, 140.0, 130.0 }, { 0.2, kU, kI, 160.0, 150.0 }, { 0.16, kI, kI, 140.0, 110.0 } }); } },
        { "Voice Pack", "Holla", [] { auto s = noise (0.06, 1500.0, 0.7, 10.0, 141u, 0.4); return mix (s, voice ({ { 0.2, kO, kO, 170.0, 180.0 }, { 0.3, kA, kA, 190.0, 130.0 } }), 0.05); } },
        { "Voice Pack", "Yall Ready", [] { return voice ({ { 0.25, kI, kO, 150.0, 170.0 }, { 0.18, kE, kE, 180.0, 160.0 }, { 0.2, kI, kI, 170.0, 130.0 } }); } },
        { "Voice Pack", "Listen", [] {
              auto s = voice ({ { 0.2, kI, kI, 160.0, 165.0 } });
              mix (s, noise (0.12, 6000.0, 0.0, 5.0, 151u, 0.35), 0.2);
              return mix (s, voice ({ { 0.25, kE, kE, 150.0, 120.0 } }), 0.32); } },
    };
}

bool writeWav (const juce::File& file, Sound sound)
{
    double peak = 0.0;
    for (const double x : sound)
        peak = std::max (peak, std::abs (x));
    const double gain = peak > 0.0 ? 0.794 / peak : 0.0; // -2 dB
    juce::AudioBuffer<float> audio (1, (int) sound.size());
    for (size_t i = 0; i < sound.size(); ++i)
        audio.setSample (0, (int) i, (float) (sound[i] * gain));
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), kRate, 1, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: djsamplerpacks FOLDER\n");
        return 2;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    for (const auto& sample : samples())
    {
        const auto pack = folder.getChildFile (sample.pack);
        const auto file = pack.getChildFile (juce::String (sample.name) + ".wav");
        if ((! pack.isDirectory() && ! pack.createDirectory()) || ! writeWav (file, sample.make()))
        {
            std::fprintf (stderr, "djsamplerpacks: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    return 0;
}
