#include "TrackBeatAnalysis.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/ReaderOwner/ReaderOwnerTmpl.h"
#include "Source/analysis/Beat/Analyzer.h"
#include "Source/analysis/Pipeline/BeatGridReport.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <memory>

namespace djanalyze
{

namespace
{
constexpr std::uint32_t kBlockHint = 32;
constexpr std::int32_t kReadFrames = 512;

// Collects the reported grid; the other reports are not part of this step.
class GridCollector : public analyzer::CBeatAnalyzeCallback
{
public:
    std::vector<db::sBeatInfo> beats;

    std::int32_t onAnalyzeProgress (analyzer::AnalyzeRequestRecord*, std::int32_t) override { return 0; }
    std::int32_t onAnalyzeResult (analyzer::AnalyzeRequestRecord*, std::int32_t, const analyzer::AnalyzeResult&,
                                  const char*) override
    {
        return 0;
    }
    std::int32_t writeBeatGrid (analyzer::AnalyzeRequestRecord*, const db::sBeatInfo* entries,
                                std::int32_t count) override
    {
        beats.assign (entries, entries + (entries != nullptr ? count : 0));
        return 0;
    }
    std::int32_t reserved (analyzer::AnalyzeRequestRecord*, std::int32_t) override { return 0; }
    std::int32_t writeWholeWave (analyzer::AnalyzeRequestRecord*, const db::sWholeWaveInfo*, std::int32_t) override
    {
        return 0;
    }
    std::int32_t writeSongStruct (analyzer::AnalyzeRequestRecord*, std::int32_t, const SongStructureResult*) override
    {
        return 0;
    }
    std::int32_t getBeatGrid (analyzer::AnalyzeRequestRecord*, std::unique_ptr<std::uint32_t[]>&,
                              std::int32_t& count) override
    {
        count = 0;
        return -4;
    }
    std::int32_t readWholeWave (analyzer::AnalyzeRequestRecord*, db::sWholeWaveInfo*) override { return -1; }
};

// A sample on the 16-bit scale as the worker stores it: times 32768,
// limited to the 16-bit range and truncated toward zero.
float to16BitScale (float sample)
{
    const float scaled = std::clamp (sample * 32768.0f, -32768.0f, 32767.0f);
    return (float) (std::int16_t) scaled;
}

template <typename ReadChunk>
TrackBeatResult analyse (std::int32_t rate, std::int32_t length, const TrackBeatOptions& options, ReadChunk&& read)
{
    TrackBeatResult result;
    result.analysisRate = rate;
    const std::int32_t total = length > 0 ? length - 1 : 0;
    if (total <= 0)
    {
        result.error = "no audio";
        return result;
    }

    auto beatAnalyzer = std::make_unique<Analyzer>();
    beatAnalyzer->setup ((std::uint32_t) rate, total, kBlockHint, options.quick ? 1 : 0);

    const std::int32_t chunk = 2 * rate;
    std::vector<float> left ((std::size_t) chunk), right ((std::size_t) chunk);
    for (std::int32_t at = 0; at < total;)
    {
        const std::int32_t n = std::min (chunk, total - at);
        read (at, n, left.data(), right.data());
        for (std::int32_t i = 0; i < n; ++i)
        {
            left[(std::size_t) i] = to16BitScale (left[(std::size_t) i]);
            right[(std::size_t) i] = to16BitScale (right[(std::size_t) i]);
        }
        if (beatAnalyzer->acceptsInput())
        {
            beatAnalyzer->processBlock (left.data(), right.data(), n);
            if (! beatAnalyzer->acceptsInput())
                beatAnalyzer->run();
        }
        at += n;
    }

    analyzer::BeatGridReportState state;
    state.wantBeatGrid = true;
    state.requestQuick = options.quick;
    state.tempoRangeIndex = options.tempoRangeIndex;
    state.analysisRate = rate;
    state.trackLength = total;
    GridCollector collector;
    analyzer::AnalyzeRequestRecord request;
    analyzer::reportBeatGrid (beatAnalyzer.get(), state, &collector, &request);

    result.ok = true;
    result.bpmTimes100 = state.bpmTimes100;
    result.beats = std::move (collector.beats);
    return result;
}
} // namespace

std::int32_t analysisRateFor (std::int32_t fileRate)
{
    if (fileRate == 44100 || fileRate == 48000)
        return fileRate;
    if (fileRate > 0 && fileRate % 8000 == 0)
        return 48000;
    return 44100;
}

TrackBeatResult analyseFrames (const float* left, const float* right, std::int32_t frames, std::int32_t rate,
                               const TrackBeatOptions& options)
{
    return analyse (rate, frames, options,
                    [left, right] (std::int32_t at, std::int32_t n, float* l, float* r)
                    {
                        std::copy_n (left + at, n, l);
                        std::copy_n (right + at, n, r);
                    });
}

TrackBeatResult analyseTrackBeats (const std::string& path, const TrackBeatOptions& options)
{
    TrackBeatResult failed;
    const auto location = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()));
    if (! location.existsAsFile())
    {
        failed.error = "no such file";
        return failed;
    }
    auto& factory = vqxfrm::AudioReaderFactory::getInstance();

    vqxfrm::ReaderOwnerTmpl<vqxfrm::Float2> probe (0);
    if (! probe.openReader (location.getFullPathName(), factory))
    {
        failed.error = "no reader opens the file";
        return failed;
    }
    const std::int32_t rate = analysisRateFor (probe.getOutputRate());

    std::unique_ptr<vqxfrm::ReaderOwnerTmpl<vqxfrm::Float2>> converted;
    vqxfrm::ReaderOwnerTmpl<vqxfrm::Float2>* owner = &probe;
    if (rate != probe.getOutputRate())
    {
        converted = std::make_unique<vqxfrm::ReaderOwnerTmpl<vqxfrm::Float2>> (rate);
        if (! converted->openReader (location.getFullPathName(), factory))
        {
            failed.error = "no reader opens the file";
            return failed;
        }
        owner = converted.get();
    }

    std::vector<vqxfrm::Float2> frames ((std::size_t) kReadFrames);
    return analyse (rate, owner->getLength(), options,
                    [owner, &frames] (std::int32_t at, std::int32_t n, float* l, float* r)
                    {
                        for (std::int32_t done = 0; done < n;)
                        {
                            const std::int32_t count = std::min (kReadFrames, n - done);
                            owner->decode (at + done, frames.data(), count);
                            for (std::int32_t i = 0; i < count; ++i)
                            {
                                l[done + i] = frames[(std::size_t) i].left;
                                r[done + i] = frames[(std::size_t) i].right;
                            }
                            done += count;
                        }
                    });
}

std::string formatLine (const std::string& path, const TrackBeatResult& result, bool withBeats)
{
    char number[64];
    std::string line = path;
    std::snprintf (number, sizeof number, "\t%" PRIu32 ".%02" PRIu32, result.bpmTimes100 / 100, result.bpmTimes100 % 100);
    line += number;

    auto field = [&line] (const std::string& text)
    {
        line += '\t';
        line += text;
    };
    if (result.beats.empty())
    {
        field ("-");
        field ("-");
    }
    else
    {
        field (std::to_string (result.beats.front().timeMs));
        const auto one = std::find_if (result.beats.begin(), result.beats.end(),
                                       [] (const db::sBeatInfo& b) { return b.beatInBar == 1; });
        field (one != result.beats.end() ? std::to_string (one->timeMs) : std::string ("-"));
    }
    // Key, gain and peak: not analysed by this tool yet.
    field ("-");
    field ("-");
    field ("-");

    if (withBeats)
        for (const auto& b : result.beats)
        {
            field (std::to_string (b.timeMs));
            line += ':';
            line += std::to_string (b.beatInBar);
        }
    return line;
}

std::string formatBeats (const TrackBeatResult& result)
{
    std::string text;
    for (const auto& b : result.beats)
    {
        text += std::to_string (b.timeMs);
        text += ',';
        text += std::to_string (b.beatInBar);
        text += '\n';
    }
    return text;
}

} // namespace djanalyze
