// A process killed at any moment loses no acknowledged change: a child
// inserts tracks, registers files and edits a playlist, acknowledging each
// committed change on a pipe, and is killed at random moments.
#include "LibraryTestSupport.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace librarytest;

namespace
{
// The first playlist of a new library gets the id 1; the test checks this before it starts the
// first child.
constexpr std::int64_t kPlaylist = 1;

// Sends one line per change, a letter and a number such as "I4". The child must call it after the
// library has reported success, never before, or the parent would expect a change that was not
// committed.
void acknowledge (int pipe, char kind, std::uint64_t value)
{
    const std::string line = std::string (1, kind) + std::to_string (value) + "\n";
    if (write (pipe, line.data(), line.size()) != (ssize_t) line.size())
        _exit (3);
}

// Runs until it is killed. Steps go in groups of four: insert a track, register a file, add an
// entry, then either a move or a removal. Steps 4 to 7 insert track 4, register a file, add entry
// 6 and remove it again; steps 8 to 11 add entry 10 and move the first entry to the end.
[[noreturn]] void runChild (const juce::File& folder, int pipe, std::uint64_t next)
{
    db::LBDBManager library (folder, db::LibraryNotifier::silentPoster());
    // Open: the kill moments count from here, whatever the machine's load.
    acknowledge (pipe, 'S', 0);
    for (;; ++next)
    {
        AudioID track;
        track.audioType = 7;
        track.uniqueId = (std::int64_t) next;
        switch (next % 4)
        {
            case 0:
                if (library.insert (db::kTableMain, mainRow (next, db::kAudioTypeImportedFile, "t"), false))
                    acknowledge (pipe, 'I', next);
                break;
            case 1:
                // The library chooses this id, so the returned number is acknowledged and not the
                // step number; 0 means failure.
                if (auto id = library.insertWithNextUniqueID (mainRow (0, db::kAudioTypeRecording, "rec"), false))
                    acknowledge (pipe, 'R', id);
                break;
            case 2:
                if (library.addTagTracks ({ track }, kPlaylist))
                    acknowledge (pipe, 'A', next);
                break;
            default:
                if (next % 8 == 3)
                {
                    const auto count = (std::int32_t) library.countTagTracks (kPlaylist);
                    // A move needs at least two entries. Its acknowledgement carries no id,
                    // because the parent checks moves through the unbroken positions.
                    if (count > 1 && library.renumberTagTrack (kPlaylist, 1, count))
                        acknowledge (pipe, 'M', 0);
                }
                else
                {
                    // The previous step added the entry next - 1, which this step takes out again.
                    track.uniqueId = (std::int64_t) next - 1;
                    if (library.removeTagEntries ({ track }, kPlaylist))
                        acknowledge (pipe, 'D', next - 1);
                }
        }
    }
}
} // namespace

TEST (LibraryDurability, AHundredKillsLoseNoAcknowledgedChange)
{
    testkit::TemporaryFolder folder { testkit::TemporaryFolder::Backing::memory };
    {
        // The block closes the library before the first fork, as an SQLite connection must not be
        // carried into a child process.
        db::LBDBManager library (folder.get(), db::LibraryNotifier::silentPoster());
        ASSERT_EQ (library.createTagList ("killed"), kPlaylist);
    }

    std::set<std::uint64_t> inserted, registered, entries, removed;
    // The step number the next child starts from. It is rounded up to a multiple of 4 after each
    // kill, so a child always begins with an insert and adds an entry itself before removing it.
    std::uint64_t next = 0;
    std::mt19937 random (100);
    std::uniform_int_distribution<int> delayUs (0, 20000);
    // The loop variable hides the function of the same name, hence the :: in the call below.
    for (int kill = 0; kill < 100; ++kill)
    {
        int fds[2];
        ASSERT_EQ (pipe (fds), 0);
        const pid_t child = fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            close (fds[0]);
            runChild (folder.get(), fds[1], next);
        }
        // The parent gives up its copy of the write end; while that stayed open, the reading loop
        // after the kill would never meet the end of the pipe.
        close (fds[1]);
        std::string acks;
        char buffer[4096];
        // Waits for the first full line, which is the "S0" sent once the library is open, so that
        // the random delay hits running work rather than the start.
        while (acks.find ('\n') == std::string::npos)
        {
            const auto n = read (fds[0], buffer, sizeof (buffer));
            ASSERT_GT (n, 0) << "the child died before it opened the library";
            acks.append (buffer, (size_t) n);
        }
        usleep ((useconds_t) delayUs (random));
        ::kill (child, SIGKILL);
        int status = 0;
        waitpid (child, &status, 0);

        // What the child wrote before it died stays in the pipe, so late acknowledgements are
        // collected here until the end of the stream.
        for (ssize_t n; (n = read (fds[0], buffer, sizeof (buffer))) > 0;)
            acks.append (buffer, (size_t) n);
        close (fds[0]);
        std::istringstream lines (acks);
        std::string last;
        for (std::string line; std::getline (lines, line); last = line)
        {
            const auto value = (std::uint64_t) std::stoull (line.substr (1));
            switch (line[0])
            {
                case 'I': inserted.insert (value); next = std::max<std::uint64_t> (next, value + 1); break;
                case 'R': registered.insert (value); break;
                case 'A': entries.insert (value); next = std::max<std::uint64_t> (next, value + 1); break;
                // A removal acknowledges next - 1, so the step after it is value + 2: "D6" belongs
                // to step 7 and leads on to 8.
                case 'D': entries.erase (value); removed.insert (value); next = std::max<std::uint64_t> (next, value + 2); break;
                default: break;
            }
        }
        // The operation that was running when the child died may or may
        // not have been committed; the next child starts past it. When it
        // was the removal of the entry acknowledged last, that entry may or
        // may not be there.
        next += 4 - next % 4;
        // After "A6" as the last line the removal of entry 6 may have been under way. The entry
        // leaves the set of expected ones without joining the removed ones, so neither outcome is
        // checked.
        if (! last.empty() && last[0] == 'A')
            entries.erase ((std::uint64_t) std::stoull (last.substr (1)));

        db::LBDBManager library (folder.get(), db::LibraryNotifier::silentPoster());
        ASSERT_EQ (library.checkFiles().joinIntoString (","), "main.db: ok,tag.db: ok,history.db: ok") << "kill " << kill;
        // Pairs of type and id, because a recording and an imported file may carry the same
        // number.
        std::set<std::pair<std::int64_t, std::uint64_t>> tracks;
        for (const auto& row : library.getDataList (db::kTableMain))
            tracks.insert ({ row.audioType, row.uniqueIDValue() });
        for (const auto id : inserted)
            ASSERT_TRUE (tracks.count ({ db::kAudioTypeImportedFile, id }) == 1) << "kill " << kill << " track " << id;
        for (const auto id : registered)
            ASSERT_TRUE (tracks.count ({ db::kAudioTypeRecording, id }) == 1) << "kill " << kill << " file " << id;
        std::set<std::uint64_t> stored;
        std::int64_t position = 0;
        for (const auto& entry : library.getTagTracks (kPlaylist))
        {
            // Adding, removing and moving all renumber rows, so a change that was half applied
            // would leave a gap or a repeated position.
            ASSERT_EQ (entry.itemOrder, ++position) << "kill " << kill;
            stored.insert (entry.uniqueIDValue());
        }
        for (const auto id : entries)
            ASSERT_TRUE (stored.count (id) == 1) << "kill " << kill << " entry " << id;
        for (const auto id : removed)
            ASSERT_TRUE (stored.count (id) == 0) << "kill " << kill << " removed entry " << id;
    }
    // Guards against an empty success, in which every child was killed before it had acknowledged
    // a single change.
    EXPECT_GT (inserted.size() + registered.size() + entries.size() + removed.size(), 0u);
}
