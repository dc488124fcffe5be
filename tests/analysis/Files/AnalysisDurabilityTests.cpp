#include "AnalysisFileBuilder.h"

#include "Source/analysis/Files/AnalysisFileCodes.h"
#include "Source/analysis/Files/AnalysisFileHelpers.h"
#include "Source/analysis/Files/AnalyzePath.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"
#include "Source/analysis/Files/ColourOverviewFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace analysistest;
using analyzer_::CMusicAnalyzeFile;

namespace
{
struct Version
{
    std::vector<db::sBeatInfo> grid;
    std::uint16_t phrases = 0;
};

Version version (int which)
{
    Version v;
    const int beats = which == 0 ? 100 : 8000; // 64 kB: more than one write
    for (int i = 0; i < beats; ++i)
        v.grid.push_back ({ static_cast<std::uint16_t> (i % 4 + 1), static_cast<std::uint16_t> (12000 + which), static_cast<std::uint32_t> (500 * i) });
    v.phrases = which == 0 ? 1 : 300;
    return v;
}

int hiddenFiles (testkit::TemporaryFolder& folder)
{
    return folder.get().getNumberOfChildFiles (juce::File::findFiles, ".*");
}

// Writes one version of both files through the store, as the analysis does.
void saveVersion (CMusicAnalyzeFile& store, const juce::String& datPath, const juce::String& extPath, const Version& v)
{
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> lock (analyzer::analysisLock());
    std::uint32_t key = 0;
    if (store.open (datPath, key, false) == 0)
    {
        store.setBeatGrid (key, v.grid.data(), static_cast<int> (v.grid.size()));
        store.save (key, false);
        store.close (key);
    }
    if (store.loadExtFile (extPath, key) == 0)
    {
        store.editExtRecord (key, [&] (analyzer_::AnalysisExtRecord& record) {
            analyzer_::SongStructureSection song;
            song.genre = 1;
            song.phrases.assign (v.phrases, {});
            record.songStructure = song;
            return true;
        });
        store.saveExtFile (key);
        store.releaseExtFile (key);
    }
}
} // namespace

TEST (AnalysisFileDurability, FilesSurviveAKillAtAnyMomentAsOneWholeVersion)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "forks a child process: not run under ThreadSanitizer";
#endif
    testkit::TemporaryFolder folder;
    auto& store = *CMusicAnalyzeFile::getInstance();
    const auto datPath = folder.file ("ANLZ0000.DAT").getFullPathName();
    const auto extPath = folder.file ("ANLZ0000.EXT").getFullPathName();

    std::uint32_t key = 0;
    ASSERT_EQ (store.create (datPath, key), 0);
    store.setFilePath (key, "/Documents/Files/durable.mp3");
    ASSERT_EQ (store.save (key, false), 0);
    store.close (key);
    ASSERT_EQ (analyzer::AnalysisFileHelpers::createExtFile ("/Documents/Files/durable.mp3", datPath), 1);

    Bytes images[2][2];
    for (int which : { 1, 0 })
    {
        saveVersion (store, datPath, extPath, version (which));
        images[which][0] = readFile (juce::File (datPath));
        images[which][1] = readFile (juce::File (extPath));
    }
    ASSERT_NE (images[0][0].size(), images[1][0].size());
    ASSERT_NE (images[0][1].size(), images[1][1].size());

    std::mt19937 random (19);
    // A save of both files takes a few fsyncs (tens of milliseconds).
    std::uniform_int_distribution<int> delayMicroseconds (0, 100000);
    int killedWhileRunning = 0;
    int killedInsideSave = 0;
    for (int round = 0; round < 200; ++round)
    {
        int ready[2];
        ASSERT_EQ (pipe (ready), 0);
        const pid_t child = fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            const Version versions[] = { version (0), version (1) };
            (void) ! write (ready[1], "r", 1);
            for (int i = 0;; ++i)
                saveVersion (store, datPath, extPath, versions[i % 2]);
        }

        // The kill lands while the child saves in its loop.
        char byte = 0;
        close (ready[1]);
        ASSERT_EQ (read (ready[0], &byte, 1), 1);
        close (ready[0]);
        std::this_thread::sleep_for (std::chrono::microseconds (delayMicroseconds (random)));
        kill (child, SIGKILL);
        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        killedWhileRunning += WIFSIGNALED (status) ? 1 : 0;
        // A kill inside a save leaves its hidden temporary file; the next
        // child's first save of that file removes it.
        killedInsideSave += hiddenFiles (folder) > 0 ? 1 : 0;
        EXPECT_LE (hiddenFiles (folder), 2) << "round " << round;

        const auto dat = readFile (juce::File (datPath));
        const auto ext = readFile (juce::File (extPath));
        ASSERT_TRUE (dat == images[0][0] || dat == images[1][0]) << "round " << round << ": .DAT of " << dat.size() << " bytes";
        ASSERT_TRUE (ext == images[0][1] || ext == images[1][1]) << "round " << round << ": .EXT of " << ext.size() << " bytes";
        ASSERT_EQ (store.open (datPath, key, false), 0);
        store.close (key);
        ASSERT_EQ (store.loadExtFile (extPath, key), 0);
        store.releaseExtFile (key);
    }
    EXPECT_EQ (killedWhileRunning, 200);

    // Kills that landed inside a save left their temporary file: the test
    // really interrupted saves.
    EXPECT_GT (killedInsideSave, 20);

    // A restart: a new process saves both files once and leaves no stale
    // temporary file behind.
    const pid_t restarted = fork();
    ASSERT_GE (restarted, 0);
    if (restarted == 0)
    {
        saveVersion (store, datPath, extPath, version (0));
        _exit (0);
    }
    int status = 0;
    ASSERT_EQ (waitpid (restarted, &status, 0), restarted);
    EXPECT_TRUE (WIFEXITED (status));
    EXPECT_EQ (hiddenFiles (folder), 0);
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 2);
}

TEST (AnalysisFileDurability, ASaveLeavesATemporaryFileThatALiveWriterHolds)
{
    // A writer holds an exclusive lock on its temporary file while it
    // writes; the test holds one as a writer of another process would.
    testkit::TemporaryFolder folder;
    auto& store = *CMusicAnalyzeFile::getInstance();
    const auto datPath = folder.file ("ANLZ0000.DAT").getFullPathName();
    std::uint32_t key = 0;
    ASSERT_EQ (store.create (datPath, key), 0);
    store.setFilePath (key, "/Documents/Files/live.mp3");

    struct Case
    {
        const char* name;
        bool held;
        bool removed;
    };
    const Case cases[] = {
        { ".ANLZ0000.DAT.a1B2c3", true, false },  // a live writer's
        { ".ANLZ0000.DAT.d4E5f6", false, true },  // a killed writer's
        { ".ANLZ0000.EXT.g7H8i9", false, false }, // another target's
        { ".ANLZ0000.DAT.toolong", false, false }, // not one of ours
        { "ANLZ0000.DAT.j1K2l3", false, false },   // not hidden
    };
    std::vector<int> descriptors;
    for (const auto& c : cases)
    {
        ASSERT_TRUE (folder.file (c.name).replaceWithText ("partial"));
        if (c.held)
        {
            const int descriptor = ::open (folder.file (c.name).getFullPathName().toRawUTF8(), O_RDONLY);
            ASSERT_GE (descriptor, 0);
            ASSERT_EQ (::flock (descriptor, LOCK_EX), 0);
            descriptors.push_back (descriptor);
        }
    }

    ASSERT_EQ (store.save (key, false), 0);
    for (const auto& c : cases)
        EXPECT_EQ (folder.file (c.name).exists(), ! c.removed) << c.name;

    // Once its writer is gone, the next save removes it too.
    for (const int descriptor : descriptors)
        ::close (descriptor);
    ASSERT_EQ (store.save (key, false), 0);
    EXPECT_FALSE (folder.file (cases[0].name).exists());
    store.close (key);
}
