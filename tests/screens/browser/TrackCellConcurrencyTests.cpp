// Track rows refilled again and again while their BPM and key reads and
// artwork reads run on their queues: the library is read there while the
// main thread moves the cells to other rows, and each cell ends showing its
// last row's values, never an earlier row's.

#include "Source/ComLib/DB/main/Browser/TrackInfoContainer.h"
#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/screens/browser/BrowserImages.h"
#include "Source/screens/browser/TrackCell.h"

#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

TEST (BrowserTrackCellConcurrency, CellsReusedFasterThanTheirReadsShowTheirLastRow)
{
    testkit::TemporaryFolder folder;
    platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
    platform::DocumentsFolder::set (folder.file ("Documents").getFullPathName());
    platform::createAppDirectory (platform::appDirDatabase);
    ui::Screen::resetForTests();
    ui::Screen::setMain ({ 0.0, 0.0, 667.0, 375.0 }, 1.0);
    browser::BrowserImages::registerAll();

    // Twelve imported tracks, track i at 100 + i BPM in key "iA".
    constexpr int kTracks = 12, kCells = 4, kRounds = 150;
    auto& library = db::LBDBManager::sharedManager();
    std::vector<db::TrackInfoContainer> records;
    for (int i = 0; i < kTracks; ++i)
    {
        db::LBDBData row;
        row.uniqueID = db::LBDBData::formatUniqueID ((std::uint64_t) (500 + i));
        row.audioType = db::kAudioTypeImportedFile;
        row.title = "Track " + juce::String (i);
        row.filePath = "/Documents/Files/Track " + juce::String (i) + ".wav";
        row.bpm = (100 + i) * 100;
        row.key = juce::String (i + 1) + "A";
        row.analyzed = true;
        ASSERT_TRUE (library.insert (db::kTableMain, row, false));
        records.push_back (db::TrackInfoContainer::withAudioID (library, { (std::int32_t) db::kAudioTypeImportedFile, 500 + i, 1 }));
        ASSERT_TRUE (records.back().isValid());
    }

    std::vector<std::shared_ptr<browser::TrackCell>> cells;
    for (int c = 0; c < kCells; ++c)
        cells.push_back (std::make_shared<browser::TrackCell> ("TrackCell"));
    // Each round moves every cell to another row and track, as a fast
    // scroll does; now and then the queued results come in between.
    std::vector<int> last (kCells, -1);
    for (int round = 0; round < kRounds; ++round)
    {
        for (int c = 0; c < kCells; ++c)
        {
            const int row = (round * kCells + c * 5) % kTracks;
            cells[(size_t) c]->clear();
            cells[(size_t) c]->setItemRowAtIndexPath ({ 0, row }, false, records[(size_t) row], 1);
            last[(size_t) c] = row;
        }
        if (round % 7 == 0)
            testkit::pumpMessages (1);
    }
    browser::TrackCell::lookupQueue().waitUntilAllOperationsAreFinished();
    browser::TrackCell::artworkQueue().waitUntilAllOperationsAreFinished();
    testkit::pumpMessages (50);
    for (int c = 0; c < kCells; ++c)
    {
        const int row = last[(size_t) c];
        EXPECT_EQ (cells[(size_t) c]->title->getText(), "Track " + juce::String (row)) << c;
        EXPECT_EQ (cells[(size_t) c]->bpm->getText(), juce::String (100 + row) + ".00") << c;
        EXPECT_EQ (cells[(size_t) c]->key->getText(), juce::String (row + 1) + "A") << c;
    }
    // A cell dropped while its reads run is let go on the main thread.
    cells[0]->setItemRowAtIndexPath ({ 0, 1 }, false, records[1], 1);
    cells.clear();
    browser::TrackCell::lookupQueue().waitUntilAllOperationsAreFinished();
    testkit::pumpMessages (20);
    platform::DocumentsFolder::set ({});
    platform::UserDefaults::setStandardFile ({});
}
