// djanalyze FILE... [--range 0|1|2] [--quick] [--beats OUT] [--phrases OUT] [--documents DIR]
//
// Analyses each file through the analysis interface and its worker threads,
// as the library's analyses run: beat grid and BPM folded into the tempo
// range, key, gain (to -10 LUFS) and peak, and the colour overview, all
// written into the track's analysis files. Those go under the documents
// folder DIR (".BrenmarDJ/Analyze/..."), kept; without --documents under a
// temporary folder removed at the end. Prints one tab-separated line per
// file: path, BPM, first beat (ms), first beat numbered 1 (ms), key ("-" for
// none), gain ("-" when not measured, as for silence) and peak, then the
// beats as ms:bar. With --beats the beats go to OUT as "ms,bar" lines
// instead (OUT is a folder when several files are given). With --phrases the
// song structure is analysed as well and its phrases go to OUT as
// "start beat,start ms,kind,label" lines and a closing "end,beat,ms,mood"
// line (nothing when no structure was found, said on standard error with
// why; a folder for several files; not the name given to --beats).
// Failures print
// one line each on standard error and make the exit status 1, among them a
// truncated or damaged file that decoded only in part (its analysis files
// are written all the same); usage errors exit with 2.

#include "TrackBeatAnalysis.h"

#include "Source/Common/CommandLine/CommandLine.h"
#include "Source/Audio/AudioSource/reader/TrackCheck.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/analysis/Pipeline/CAnalyzerIF.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main (int argc, char* argv[])
{
    vqxfrm::tools::CommandLine command ("Beat analysis of audio files: tempo, beat grid and bar numbers.", "");
    auto app = command.root();
    std::vector<std::string> files;
    djanalyze::TrackBeatOptions options;
    std::string beatsOut;
    std::string documents;
    std::string phrasesOut;
    app.addOption ("FILE", files, "audio files to analyse").required();
    app.addOption ("--range", options.tempoRangeIndex, "tempo range: 0 (48-95), 1 (70-180), 2 (108-215)")
        .range (0, 2)
        .showDefault();
    app.addFlag ("--quick", options.quick, "quick analysis: varying tempo, no folding into the range");
    app.addOption ("--beats", beatsOut, "write the beats as ms,bar lines to this file (a folder for several files)");
    app.addOption ("--phrases", phrasesOut,
                   "analyse the song structure too and write its phrases to this file (a folder for several files)");
    app.addOption ("--documents", documents,
                   "documents folder that keeps the analysis files (default: a temporary folder, removed)");

    if (const auto code = command.parse (argc, argv))
        return *code;
    options.songStructure = ! phrasesOut.empty();

    // The analysis's own progress lines are not part of the tool's output.
    vqxfrm::LogSink::setEnabled (false);
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    juce::File documentsFolder;
    bool temporaryDocuments = false;
    if (! documents.empty())
        documentsFolder = cwd.getChildFile (juce::String::fromUTF8 (documents.c_str()));
    else
    {
        // A folder of this run's own, named and created in one step: two runs
        // at once that picked the same free name would race to create it, and
        // the first to end would remove the other's files.
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("djanalyze-XXXXXX")
                          .getFullPathName()
                          .toStdString();
        if (mkdtemp (folder.data()) == nullptr)
        {
            std::fprintf (stderr, "djanalyze: cannot create folder: %s\n", folder.c_str());
            return 1;
        }
        documentsFolder = juce::File (juce::String::fromUTF8 (folder.c_str())).getChildFile ("Documents");
        temporaryDocuments = true;
    }
    if (! documentsFolder.isDirectory() && ! documentsFolder.createDirectory())
    {
        std::fprintf (stderr, "djanalyze: cannot create folder: %s\n", documentsFolder.getFullPathName().toRawUTF8());
        return 1;
    }
    platform::DocumentsFolder::set (documentsFolder.getFullPathName());
    struct Cleanup
    {
        juce::File folder;
        bool remove;
        ~Cleanup()
        {
            analyzer::CAnalyzerIF::getInstance()->stopAllAnalyze();
            if (remove)
                folder.getParentDirectory().deleteRecursively();
        }
    } cleanup { documentsFolder, temporaryDocuments };
    // Where a file's beats or phrases go: OUT itself, or a file named after
    // the track in the folder OUT when several files are given.
    auto outputFolder = [&] (const std::string& out, juce::File& target) {
        if (out.empty())
            return true;
        target = cwd.getChildFile (juce::String::fromUTF8 (out.c_str()));
        if (files.size() > 1 && ! target.isDirectory() && ! target.createDirectory())
        {
            std::fprintf (stderr, "djanalyze: cannot create folder: %s\n", out.c_str());
            return false;
        }
        return true;
    };
    // The beats and the phrases of a track are two files: one name (or one
    // folder, where both would take the track's name) for both is refused
    // before anything is written.
    if (! beatsOut.empty() && ! phrasesOut.empty()
        && cwd.getChildFile (juce::String::fromUTF8 (beatsOut.c_str())) == cwd.getChildFile (juce::String::fromUTF8 (phrasesOut.c_str())))
    {
        std::fprintf (stderr, "djanalyze: --beats and --phrases name the same %s: %s\n", files.size() > 1 ? "folder" : "file",
                      beatsOut.c_str());
        return 2;
    }
    juce::File beatsTarget, phrasesTarget;
    if (! outputFolder (beatsOut, beatsTarget) || ! outputFolder (phrasesOut, phrasesTarget))
        return 1;
    auto writeOut = [&] (const std::string& path, juce::File target, const std::string& text) {
        if (files.size() > 1)
            target = target.getChildFile (
                cwd.getChildFile (juce::String::fromUTF8 (path.c_str())).getFileNameWithoutExtension() + ".csv");
        if (target.replaceWithText (juce::String::fromUTF8 (text.c_str()), false, false, "\n"))
            return true;
        std::fflush (stdout);
        std::fprintf (stderr, "djanalyze: %s: cannot write %s\n", path.c_str(), target.getFullPathName().toRawUTF8());
        return false;
    };

    int status = 0;
    for (const auto& path : files)
    {
        auto result = djanalyze::analyseTrackBeats (path, options);
        // The analysis of a track that decoded only in part is not the
        // track's: said as djdecode says it.
        if (result.ok)
            if (const auto problem = vqxfrm::tools::describeUndecodedPart (
                    cwd.getChildFile (juce::String::fromUTF8 (path.c_str())));
                problem.isNotEmpty())
            {
                result.ok = false;
                result.error = problem.toStdString();
            }
        if (! result.ok)
        {
            std::fflush (stdout);
            std::fprintf (stderr, "djanalyze: %s: %s\n", path.c_str(), result.error.c_str());
            status = 1;
            continue;
        }

        if ((! beatsOut.empty() && ! writeOut (path, beatsTarget, djanalyze::formatBeats (result)))
            || (! phrasesOut.empty() && ! writeOut (path, phrasesTarget, djanalyze::formatPhrases (result))))
        {
            status = 1;
            continue;
        }
        std::printf ("%s\n", djanalyze::formatLine (path, result, beatsOut.empty()).c_str());
        // An empty phrase file says nothing of why.
        if (options.songStructure && result.phrases.empty())
        {
            std::fflush (stdout);
            std::fprintf (stderr, "djanalyze: %s: %s\n", path.c_str(), djanalyze::describeNoPhrases (result).c_str());
        }
    }
    return status;
}
