// djsessiontracks FOLDER
//
// Writes the two tracks the scripted session test plays, as 16-bit stereo
// FLAC at 44,100 Hz, 32 s each, beats from the first sample:
//   session-a.flac  120 BPM, 1 kHz clicks, a steady 300 Hz tone
//   session-b.flac  126 BPM, 4 kHz clicks, a steady 2 kHz tone
// Clicks are 10 ms sine bursts under a Hann window, -6 dBFS at their peak;
// tones are -20 dBFS sines. The output is the same on every run.
// Exits with 0, or 1 (with a line on standard error) when a file cannot be
// written.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>

namespace
{
constexpr double kRate = 44100.0;
constexpr double kSeconds = 32.0;
constexpr double kClickMs = 10.0;
constexpr float kClickPeak = 0.5011872f; // -6 dBFS
constexpr float kTonePeak = 0.1f;        // -20 dBFS

struct Track
{
    const char* name;
    double bpm, clickHz, toneHz;
};

bool write (const juce::File& file, const Track& track)
{
    const int frames = (int) (kSeconds * kRate);
    juce::AudioBuffer<float> audio (2, frames);
    const int clickFrames = (int) (kClickMs * kRate / 1000.0);
    const double beatFrames = 60.0 * kRate / track.bpm;
    for (int i = 0; i < frames; ++i)
    {
        float x = kTonePeak * (float) std::sin (2.0 * M_PI * track.toneHz * i / kRate);
        const double beat = std::floor (i / beatFrames);
        const int sinceBeat = i - (int) std::ceil (beat * beatFrames - 1e-9);
        if (sinceBeat >= 0 && sinceBeat < clickFrames)
        {
            const double window = 0.5 - 0.5 * std::cos (2.0 * M_PI * sinceBeat / clickFrames);
            x += kClickPeak * (float) (window * std::sin (2.0 * M_PI * track.clickHz * sinceBeat / kRate));
        }
        audio.setSample (0, i, x);
        audio.setSample (1, i, x);
    }

    file.deleteFile();
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (file.createOutputStream().release(), kRate, 2, 16, {}, 8));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, frames);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: djsessiontracks FOLDER\n");
        return 2;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        std::fprintf (stderr, "djsessiontracks: cannot make %s\n", argv[1]);
        return 1;
    }
    const Track tracks[] = { { "session-a.flac", 120.0, 1000.0, 300.0 }, { "session-b.flac", 126.0, 4000.0, 2000.0 } };
    for (const auto& track : tracks)
        if (! write (folder.getChildFile (track.name), track))
        {
            std::fprintf (stderr, "djsessiontracks: cannot write %s\n", track.name);
            return 1;
        }
    return 0;
}
