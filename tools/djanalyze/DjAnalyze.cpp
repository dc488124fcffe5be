// djanalyze FILE... [--range 0|1|2] [--quick] [--beats OUT]
//
// Analyses the beats of each file as the analysis worker does: decoded at
// the analysis rate, fed to the beat analyser in two-second chunks, the
// grid folded into the tempo range and reported. Prints one tab-separated
// line per file: path, BPM, first beat (ms), first beat numbered 1 (ms),
// key, gain and peak ("-" while not analysed here), then the beats as
// ms:bar. With --beats the beats go to OUT as "ms,bar" lines instead (OUT is
// a folder when several files are given). Failures print one line each on
// standard error and make the exit status 1; usage errors exit with 2.

#include "TrackBeatAnalysis.h"

#include "Source/Common/Tools/LogSink.h"

#include <CLI/CLI.hpp>
#include <juce_core/juce_core.h>

#include <cstdio>
#include <string>
#include <vector>

int main (int argc, char* argv[])
{
    CLI::App app { "Beat analysis of audio files: tempo, beat grid and bar numbers." };
    std::vector<std::string> files;
    djanalyze::TrackBeatOptions options;
    std::string beatsOut;
    app.add_option ("FILE", files, "audio files to analyse")->required();
    app.add_option ("--range", options.tempoRangeIndex, "tempo range: 0 (48-95), 1 (70-180), 2 (108-215)")
        ->check (CLI::Range (0, 2))
        ->capture_default_str();
    app.add_flag ("--quick", options.quick, "quick analysis: varying tempo, no folding into the range");
    app.add_option ("--beats", beatsOut, "write the beats as ms,bar lines to this file (a folder for several files)");

    try
    {
        app.parse (argc, argv);
    }
    catch (const CLI::ParseError& e)
    {
        const int code = app.exit (e);
        return e.get_exit_code() == 0 ? code : 2;
    }

    // The analysis's own progress lines are not part of the tool's output.
    vqxfrm::LogSink::setEnabled (false);

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    juce::File beatsTarget;
    if (! beatsOut.empty())
    {
        beatsTarget = cwd.getChildFile (juce::String::fromUTF8 (beatsOut.c_str()));
        if (files.size() > 1 && ! beatsTarget.isDirectory() && ! beatsTarget.createDirectory())
        {
            std::fprintf (stderr, "djanalyze: cannot create folder: %s\n", beatsOut.c_str());
            return 1;
        }
    }

    int status = 0;
    for (const auto& path : files)
    {
        const auto result = djanalyze::analyseTrackBeats (path, options);
        if (! result.ok)
        {
            std::fflush (stdout);
            std::fprintf (stderr, "djanalyze: %s: %s\n", path.c_str(), result.error.c_str());
            status = 1;
            continue;
        }

        if (! beatsOut.empty())
        {
            auto target = beatsTarget;
            if (files.size() > 1)
                target = beatsTarget.getChildFile (
                    cwd.getChildFile (juce::String::fromUTF8 (path.c_str())).getFileNameWithoutExtension() + ".csv");
            if (! target.replaceWithText (juce::String::fromUTF8 (djanalyze::formatBeats (result).c_str()), false,
                                          false, "\n"))
            {
                std::fflush (stdout);
                std::fprintf (stderr, "djanalyze: %s: cannot write %s\n", path.c_str(),
                              target.getFullPathName().toRawUTF8());
                status = 1;
                continue;
            }
        }
        std::printf ("%s\n", djanalyze::formatLine (path, result, beatsOut.empty()).c_str());
    }
    return status;
}
