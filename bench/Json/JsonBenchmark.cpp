// The partner client's JSON values against cJSON: parsing and printing a
// catalogue page of 100 tracks; the ratios printed at the end.

#include "Source/partner-client/Json.h"

#include <benchmark/benchmark.h>
#include <cjson/cJSON.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
// Times two JSON libraries on the same generated page and prints how they compare. Four benchmark
// functions pass their work to timed, which stores the mean seconds per run in this map under a
// key such as "parse/cjson". After the run, main builds the same keys from operation and library,
// so a key changed in one place has to change in the other.
std::map<std::string, double> secondsPerRun;

// A page like the catalogue's: paging fields and 100 tracks with nested
// artists, release, genre and key.
const std::string& page()
{
    // Built on the first call and kept for the whole run, so both libraries get the same bytes and
    // the c_str() pointers stay valid.
    static const std::string text = [] {
        std::string s = "{\"count\":2000,\"per_page\":100,\"page\":\"1/20\",\"next\":\"https://api.example.test/v4/catalog/tracks/?page=2\",\"results\":[";
        for (int i = 0; i < 100; ++i)
        {
            // The comma goes before each track but the first, as JSON allows none after the last.
            if (i != 0)
                s += ",";
            s += "{\"id\":" + std::to_string (1000000 + i) + ",\"name\":\"Track " + std::to_string (i) + " (Original Mix)\",\"bpm\":"
                 + std::to_string (120 + i % 10) + ",\"length_ms\":" + std::to_string (300000 + i * 17)
                 + ",\"artists\":[{\"id\":1,\"name\":\"Artist A\"},{\"id\":2,\"name\":\"Artist \\u00c9\"}],\"key\":{\"name\":\"A Minor\",\"id\":8},"
                   "\"release\":{\"name\":\"Release\",\"image\":{\"uri\":\"https://img.example.test/"
                 + std::to_string (i) + ".jpg\"}},\"genre\":{\"name\":\"Techno\"},\"price\":1.49,\"exclusive\":false,\"sample_url\":null}";
        }
        return s + "]}";
    }();
    return text;
}

template <typename Work>
void timed (benchmark::State& state, const char* name, Work&& work)
{
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    // The library may call a benchmark function several times with growing iteration counts; each
    // call overwrites the entry, so the last one counts.
    secondsPerRun[name] = total / (double) state.iterations();
}

void partnerParse (benchmark::State& state)
{
    // The owning pointer is a temporary, so it is destroyed within the timed work, just as
    // cjsonParse deletes its tree there.
    timed (state, "parse/partner", [] { benchmark::DoNotOptimize (beatport::json_unique_ptr (beatport::json_parse (page().c_str()))); });
}

void cjsonParse (benchmark::State& state)
{
    timed (state, "parse/cjson", [] {
        // Const: the library's writable form lets GCC lose the pointer.
        cJSON* const root = cJSON_Parse (page().c_str());
        benchmark::DoNotOptimize (root);
        cJSON_Delete (root);
    });
}

void partnerPrint (benchmark::State& state)
{
    // Parsed before timed is called, so the figure covers printing and releasing the text only.
    beatport::json_unique_ptr root (beatport::json_parse (page().c_str()));
    timed (state, "print/partner", [&] {
        char* const text = beatport::json_print (root.get());
        benchmark::DoNotOptimize (text);
        std::free (text);
    });
}

void cjsonPrint (benchmark::State& state)
{
    cJSON* root = cJSON_Parse (page().c_str());
    timed (state, "print/cjson", [&] {
        char* const text = cJSON_PrintUnformatted (root);
        benchmark::DoNotOptimize (text);
        cJSON_free (text);
    });
    cJSON_Delete (root);
}
} // namespace

int main (int argc, char** argv)
{
    benchmark::RegisterBenchmark ("parse/partner", partnerParse)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("parse/cjson", cjsonParse)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("print/partner", partnerPrint)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("print/cjson", cjsonPrint)->Unit (benchmark::kMicrosecond);
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf ("\nA page of 100 tracks (%zu bytes); time of the partner client's JSON / cJSON:\n", page().size());
    for (const char* operation : { "parse", "print" })
    {
        const auto ours = secondsPerRun[std::string (operation) + "/partner"];
        const auto theirs = secondsPerRun[std::string (operation) + "/cjson"];
        // A benchmark left out by a filter reads as 0.0 here, and the test avoids dividing by it.
        // With 30 us against 20 us the line shows 1.50; below 1 the partner client is faster.
        if (theirs > 0.0)
            std::printf ("  %-6s %6.2f   (cJSON %.1f us)\n", operation, ours / theirs, theirs * 1e6);
    }
    return 0;
}
