/*
 * Checks that beat analysis gives the same printed line alone as it does beside other analyses.
 * Two generated click tracks are analysed one after the other for reference lines, then on a pair
 * of threads, then three at once. The log switch and the documents folder are process-wide
 * settings, so they are set before the first analysis and put back only after the last thread is
 * joined.
 */
#include "DjAnalyzeTestSupport.h"

#include "support/TemporaryFolder.h"
#include "tools/djanalyze/TrackBeatAnalysis.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/analysis/Pipeline/CAnalyzerIF.h"

#include <gtest/gtest.h>

#include <thread>

using namespace djanalyzetest;

// Two analyses at once, each on its own thread, give exactly what one
// analysis alone gives: the kernels share no state. Three at once run two at
// a time.
TEST (DjAnalyzeConcurrency, TwoAnalysesAtOnceMatchOneAtATime)
{
    vqxfrm::LogSink::setEnabled (false);
    testkit::TemporaryFolder temp;
    temp.file ("Documents").createDirectory();
    platform::DocumentsFolder::set (temp.file ("Documents").getFullPathName());
    const auto a = temp.file ("a.wav");
    const auto b = temp.file ("b.wav");
    ASSERT_TRUE (writeWav (a, testkit::drumClickTrack (127.5, 44100, 44100 * 20), 44100));
    ASSERT_TRUE (writeWav (b, testkit::drumClickTrack (174.0, 48000, 48000 * 20), 48000));
    const djanalyze::TrackBeatOptions options;
    const std::string pathA = a.getFullPathName().toStdString();
    const std::string pathB = b.getFullPathName().toStdString();

    const auto aloneA = djanalyze::formatLine (pathA, djanalyze::analyseTrackBeats (pathA, options), true);
    const auto aloneB = djanalyze::formatLine (pathB, djanalyze::analyseTrackBeats (pathB, options), true);

    // Each running thread writes its own string, and the strings are compared only after the
    // joins, so no lock is needed.
    std::string togetherA, togetherA2, togetherB;
    {
        std::thread first ([&] { togetherA = djanalyze::formatLine (pathA, djanalyze::analyseTrackBeats (pathA, options), true); });
        std::thread second ([&] { togetherB = djanalyze::formatLine (pathB, djanalyze::analyseTrackBeats (pathB, options), true); });
        first.join();
        second.join();
    }
    {
        // The same file twice at once.
        std::thread first ([&] { togetherA2 = djanalyze::formatLine (pathA, djanalyze::analyseTrackBeats (pathA, options), true); });
        std::thread second ([&] { togetherB = djanalyze::formatLine (pathB, djanalyze::analyseTrackBeats (pathB, options), true); });
        // The test's own thread makes the third analysis, so pathA is in work twice while pathB is
        // also asked for.
        const auto again = djanalyze::formatLine (pathA, djanalyze::analyseTrackBeats (pathA, options), true);
        first.join();
        second.join();
        EXPECT_EQ (again, aloneA);
    }
    vqxfrm::LogSink::setEnabled (true);
    analyzer::CAnalyzerIF::getInstance()->stopAllAnalyze();
    platform::DocumentsFolder::set ({});

    EXPECT_EQ (togetherA, aloneA);
    EXPECT_EQ (togetherA2, aloneA);
    EXPECT_EQ (togetherB, aloneB);
    // Matching lines could still share one wrong tempo, so field 1 is also held against the tempo
    // the track was generated with.
    EXPECT_NEAR (std::stod (splitTabs (aloneA).at (1)), 127.5, 0.05) << aloneA;
    EXPECT_NEAR (std::stod (splitTabs (aloneB).at (1)), 174.0, 0.05) << aloneB;
}
