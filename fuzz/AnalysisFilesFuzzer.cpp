// Feeds arbitrary bytes to the analysis-file readers: the .DAT reader (whole
// file and header only), the .EXT reader, the colour-overview replacement
// and the colour-overview reader. Each must answer with one of its codes,
// never hang or touch memory outside its buffers; whatever reads, saves to
// an image that reads back and saves to the same bytes again.

#include "FuzzInput.h"
#include "Source/analysis/Files/AnalysisFileCodes.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"
#include "Source/analysis/Files/ColourOverviewFile.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
// Set once by LLVMFuzzerInitialize. The input and the saved copies have fixed names in it, so a
// later input replaces the files of an earlier one.
juce::File workFolder;

// Aborting makes libFuzzer report the current input as a crash; the line on stderr tells which
// rule broke.
void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "analysis-file fuzzer: %s\n", what);
        std::abort();
    }
}

bool isKnownCode (int code)
{
    using namespace analyzer_;
    // A code added to the readers has to join this list too, or the first input that yields it
    // aborts the run.
    for (int known : { kAnalysisOk, kAnalysisFailed, kAnalysisBadValue, kAnalysisNotOpen, kAnalysisNoMemory, kAnalysisShortIo })
        if (code == known)
            return true;
    return false;
}

void writeBytes (const juce::File& file, const void* data, std::size_t size)
{
    // A juce::FileOutputStream on an existing file starts at its end, so without the delete the
    // new bytes would follow those of the previous input.
    file.deleteFile();
    juce::FileOutputStream out (file);
    out.write (data, size);
}

// Compares two saved images, never the input with its image, so the input need not be in the form
// the writer produces. The first image is the reference: read back and saved again, it must give
// the same bytes. All four calls take the same headerOnly, which keeps the images comparable.
void datRoundTrip (const juce::File& input, bool headerOnly)
{
    analyzer_::AnalysisDatRecord record;
    const auto result = analyzer_::readDatFile (input, record, headerOnly);
    check (isKnownCode (result), ".DAT reader answered an unknown code");
    if (result != 0)
        return;

    std::vector<std::uint8_t> image;
    check (analyzer_::writeDatImage (record, headerOnly, image) == 0, "a .DAT record that read does not write");
    const auto copy = workFolder.getChildFile ("copy.DAT");
    writeBytes (copy, image.data(), image.size());

    analyzer_::AnalysisDatRecord again;
    check (analyzer_::readDatFile (copy, again, headerOnly) == 0, "a saved .DAT image does not read back");
    std::vector<std::uint8_t> second;
    check (analyzer_::writeDatImage (again, headerOnly, second) == 0 && second == image, "a saved .DAT image reads back different");
}

void extRoundTrip (const juce::File& input)
{
    analyzer_::AnalysisExtRecord record;
    const auto result = analyzer_::readExtFile (input, record);
    // Checked before the early return, so that the codes of refused inputs are tested as well.
    check (isKnownCode (result), ".EXT reader answered an unknown code");
    if (result != 0)
        return;

    std::vector<std::uint8_t> image;
    check (analyzer_::writeExtImage (record, image) == 0, "an .EXT record that read does not write");
    const auto copy = workFolder.getChildFile ("copy.EXT");
    writeBytes (copy, image.data(), image.size());

    analyzer_::AnalysisExtRecord again;
    check (analyzer_::readExtFile (copy, again) == 0, "a saved .EXT image does not read back");
    std::vector<std::uint8_t> second;
    check (analyzer_::writeExtImage (again, second) == 0 && second == image, "a saved .EXT image reads back different");
}

void overview (const juce::File& input)
{
    // The reader gets a bare pointer and no size, so the buffer holds exactly kWholeWaveColumns
    // entries and a sanitizer can catch a write past them.
    std::vector<db::sWholeWaveInfo> columns (db::kWholeWaveColumns);
    int count = 0;
    check (db::readAnalyzeFileHeader (input.getFullPathName(), columns.data(), count) <= 0, "overview reader answered a positive code");

    std::vector<db::sWholeWaveInfo> fresh (db::kWholeWaveColumns);
    // Neighbouring columns differ, so a shifted column fails the comparison below: column 200
    // starts with -56 and -72, column 201 with -55 and -73.
    for (std::size_t i = 0; i < fresh.size(); ++i)
        fresh[i] = { static_cast<std::int8_t> (i), static_cast<std::int8_t> (-static_cast<int> (i % 128)), 1, 2, 3, 4 };
    analyzer_::ColourOverviewSection written;
    const auto result = analyzer_::replaceColourOverviewInFile (input, fresh.data(), written);
    check (result == 0 || result == -1, "overview replacement answered an unknown code");
    if (result != 0)
        return;

    // A file whose overview was replaced is sound and holds those columns.
    count = 0;
    check (db::readAnalyzeFileHeader (input.getFullPathName(), columns.data(), count) == 0, "a replaced overview does not read");
    check (count == db::kWholeWaveColumns && std::memcmp (columns.data(), fresh.data(), 7200) == 0, "replaced overview reads back different");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    workFolder = fuzzing::makeWorkFolder ("dj-analysis-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto input = workFolder.getChildFile ("ANLZ0000.DAT");
    writeBytes (input, data, size);

    datRoundTrip (input, false);
    datRoundTrip (input, true);
    extRoundTrip (input);

    // Through the store as its callers use it.
    auto* store = analyzer_::CMusicAnalyzeFile::getInstance();
    // The store outlives the input, so each successful open or load is paired with its close or
    // release before the next step.
    std::uint32_t key = 0;
    const auto path = input.getFullPathName();
    if (store->open (path, key, false) == 0)
        store->close (key);
    if (store->loadExtFile (path, key) == 0)
    {
        db::SongStructInfo song;
        store->getSongStructInfo (key, song);
        store->releaseExtFile (key);
    }

    // Runs last because the replacement rewrites the input file, which the steps above need with
    // the fuzzer's own bytes.
    overview (input);
    return 0;
}
