// One settings change on a file of 200 settings (UserDefaults: the value
// stored, the whole file written to a temporary file, flushed, renamed over
// the file and the folder flushed) beside a plain write, fsync and rename of
// the same bytes. Reported per change: the mean of 20 repetitions of 50
// changes each, and the "p99" aggregate, the 99th percentile of those 20
// repetition means (with 20 of them, their highest).

#include "Source/Platform/Foundation/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
juce::File benchFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dj-settings-bench");
    folder.createDirectory();
    return folder;
}

double percentile99 (const std::vector<double>& runs)
{
    auto sorted = runs;
    std::sort (sorted.begin(), sorted.end());
    return sorted.empty() ? 0.0 : sorted[std::min (sorted.size() - 1, (std::size_t) ((double) sorted.size() * 0.99))];
}

void fillTo200 (platform::UserDefaults& defaults)
{
    for (int k = 0; k < 199; ++k)
        defaults.setInteger (k, "Setting " + juce::String (k));
}

void BM_UserDefaultsSetOn200Keys (benchmark::State& state)
{
    const auto file = benchFolder().getChildFile ("UserDefaults.json");
    file.deleteFile();
    platform::UserDefaults defaults (file);
    fillTo200 (defaults);
    int value = 0;
    for (auto _ : state)
        defaults.setInteger (++value, "Quantize Size");
    file.deleteFile();
}

void BM_PlainWriteFsyncRename (benchmark::State& state)
{
    const auto file = benchFolder().getChildFile ("Plain.json");
    platform::UserDefaults defaults (benchFolder().getChildFile ("Source.json"));
    fillTo200 (defaults);
    defaults.setInteger (1, "Quantize Size");
    const auto text = defaults.getFile().loadFileAsString().toStdString();
    const auto temporary = file.getSiblingFile (".Plain.json.tmp").getFullPathName().toStdString();
    const auto target = file.getFullPathName().toStdString();
    for (auto _ : state)
    {
        const int fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize (::write (fd, text.data(), text.size()));
        ::fsync (fd);
        ::close (fd);
        ::rename (temporary.c_str(), target.c_str());
    }
    file.deleteFile();
    defaults.getFile().deleteFile();
}

auto p99 = [] (const std::vector<double>& runs) { return percentile99 (runs); };
} // namespace

BENCHMARK (BM_UserDefaultsSetOn200Keys)->Unit (benchmark::kMicrosecond)->Iterations (50)->Repetitions (20)->ComputeStatistics ("p99", p99);
BENCHMARK (BM_PlainWriteFsyncRename)->Unit (benchmark::kMicrosecond)->Iterations (50)->Repetitions (20)->ComputeStatistics ("p99", p99);

BENCHMARK_MAIN();
