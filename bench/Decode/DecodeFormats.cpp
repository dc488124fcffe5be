/*
 * Writes one PCM signal out as a file in each measured format and keeps the writers in a table
 * that the benchmark walks. WAV, AIFF and FLAC come from the test suite's writers, while AAC, MP3
 * and ALAC are encoded by an ffmpeg process from a temporary WAV. Each maker returns false when no
 * usable file came out.
 */
#include "DecodeFormats.h"

#include "tests/Audio/AudioSource/reader/AudioFileWriters.h"

namespace decodebench
{

namespace
{
bool makeWav (const juce::File& file, const std::vector<std::int32_t>& samples, int rate)
{
    testfiles::writeBytes (file, testfiles::makeWav ({ rate, 2, 16 }, samples));
    return file.existsAsFile();
}

bool makeAiff (const juce::File& file, const std::vector<std::int32_t>& samples, int rate)
{
    testfiles::writeBytes (file, testfiles::makeAiff ({ rate, 2, 16 }, samples));
    return file.existsAsFile();
}

bool makeFlac (const juce::File& file, const std::vector<std::int32_t>& samples, int rate)
{
    return testfiles::writeFlac (file, { rate, 2, 16 }, samples);
}

// Compressed formats: FFmpeg's encoders, run as the ffmpeg command on a WAV.
bool encodeWithFfmpeg (const juce::File& file, const std::vector<std::int32_t>& samples, int rate,
                       const juce::StringArray& codec)
{
    // Built from the target's own name, so track.m4a gets track-source.wav and track-alac.m4a gets
    // track-alac-source.wav. Neither collides with the track.wav that the WAV row measures.
    const auto wav = file.getSiblingFile (file.getFileNameWithoutExtension() + "-source.wav");
    if (! makeWav (wav, samples, rate))
        return false;
    juce::StringArray command { "ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", wav.getFullPathName() };
    command.addArray (codec);
    command.add (file.getFullPathName());
    juce::ChildProcess process;
    // The wait is at most 600000 ms, ten minutes. The exit code is read only once the process has
    // finished, so a timeout counts as failure, and the WAV is deleted whatever the result.
    const bool ok = process.start (command) && process.waitForProcessToFinish (600000) && process.getExitCode() == 0;
    wav.deleteFile();
    return ok && file.existsAsFile();
}

bool makeAac (const juce::File& file, const std::vector<std::int32_t>& samples, int rate)
{
    return encodeWithFfmpeg (file, samples, rate, { "-c:a", "aac", "-b:a", "192k" });
}

bool makeMp3 (const juce::File& file, const std::vector<std::int32_t>& samples, int rate)
{
    return encodeWithFfmpeg (file, samples, rate, { "-c:a", "libmp3lame", "-b:a", "192k" });
}

bool makeAlac (const juce::File& file, const std::vector<std::int32_t>& samples, int rate)
{
    // Its own name beside the AAC file; the benchmark opens it with the ALAC
    // reader directly.
    return encodeWithFfmpeg (file, samples, rate, { "-c:a", "alac" });
}
} // namespace

const std::vector<DecodeFormat>& decodeFormats()
{
    static const std::vector<DecodeFormat> formats {
        { "WAV", ".wav", makeWav },
        { "AIFF", ".aiff", makeAiff },
        { "FLAC", ".flac", makeFlac },
        { "AAC", ".m4a", makeAac },
        { "MP3", ".mp3", makeMp3 },
        { "ALAC", "-alac.m4a", makeAlac },
    };
    return formats;
}

} // namespace decodebench
