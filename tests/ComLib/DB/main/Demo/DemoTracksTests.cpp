// The first-start installation of the demo tracks, from a bundle the test
// makes: rows, analysis files naming the copies, and what a damaged bundle
// leaves out.
#include "ComLib/DB/main/LibraryTestSupport.h"

#include "Source/ComLib/DB/main/Browser/BundleFiles.h"
#include "Source/ComLib/DB/main/Demo/DemoTracks.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/analysis/Files/AnalysisDatFile.h"
#include "Source/analysis/Files/AnalysisExtFile.h"
#include "Source/analysis/Files/AnalyzePath.h"

#include <gtest/gtest.h>

using namespace librarytest;

namespace
{
// Builds a complete demo bundle in a temporary folder and makes it the resources folder. A test
// may then damage the bundle before it creates DemoTracks and calls installIfNeeded(), and looks
// at the rows and copies afterwards.
struct Bundle : TemporaryDocuments
{
    Library library;
    juce::File resources = root.file ("bundle");

    Bundle()
    {
        resources.createDirectory();
        db::BundleFiles::setResourcesFolder (resources);
        for (int k = 0; k < 4; ++k)
        {
            // The bundle's names go by index: audio at 3 to 6, then .DAT and .EXT in turn, at 7
            // and 8 for the first track up to 13 and 14 for the fourth. The audio is plain text,
            // as the tests only follow the copies.
            resources.getChildFile (db::BundleFiles::fileName (3 + k)).replaceWithText ("audio " + juce::String (k));
            std::vector<std::uint8_t> image;
            // The analysis files name a path that doesn't exist here, so a test can tell whether
            // the installation rewrote it to that of the copy.
            analyzer_::writeDatImage (analyzer_::AnalysisDatRecord::makeNew ("/old/place.mp3"), false, image);
            resources.getChildFile (db::BundleFiles::fileName (7 + 2 * k)).replaceWithData (image.data(), image.size());
            auto ext = analyzer_::AnalysisExtRecord::makeNew ("/old/place.mp3");
            // The buffer still holds the .DAT image, so it is emptied before the .EXT image is
            // built in it.
            image.clear();
            analyzer_::writeExtImage (ext, image);
            resources.getChildFile (db::BundleFiles::fileName (8 + 2 * k)).replaceWithData (image.data(), image.size());
        }
        juce::String plist ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n");
        for (int k = 0; k < 4; ++k)
            plist << "<dict><key>uniqueID</key><string>" << (900 + k) << "</string><key>bpm</key><integer>" << (12000 + k)
                  << "</integer><key>key</key><string>Am</string><key>gain</key><real>-1.5</real><key>peak</key><real>0.75</real>"
                  << "<key>title</key><string>Demo " << k << "</string><key>duration</key><real>" << (30 + k) << ".5</real></dict>\n";
        plist << "</array>\n</plist>\n";
        listFile().replaceWithText (plist);
    }

    // The resources folder is static state, so it is reset here to keep a later test from reading
    // this bundle.
    ~Bundle() { db::BundleFiles::setResourcesFolder ({}); }

    juce::File listFile() const { return resources.getChildFile ("DemoTracks.plist"); }
    // Where the copy of track k is expected: in Files under the documents folder, with its bundle
    // name unchanged.
    juce::File copied (int k) const { return documents.getChildFile ("Files").getChildFile (db::BundleFiles::fileName (3 + k)); }
};
} // namespace

TEST (DemoTracks, FirstStartInstallsFourAnalysedTracksOnce)
{
    Bundle bundle;
    db::DemoTracks demo (bundle.library.manager);
    ASSERT_TRUE (demo.installIfNeeded());

    const auto rows = bundle.library.manager.getDataListNumberConditions (db::kTableMain, { 8 }, { "audioType" });
    ASSERT_EQ (rows.size(), 4u);
    // The rows are expected in the order of the list, so row k is compared with the values the
    // fixture wrote for k.
    for (int k = 0; k < 4; ++k)
    {
        const auto& row = rows[(size_t) k];
        EXPECT_EQ (row.uniqueID, juce::String (900 + k));
        EXPECT_EQ (row.analyzeStatus, 9);
        EXPECT_TRUE (row.analyzed);
        EXPECT_EQ (row.bpm, 12000 + k);
        EXPECT_EQ (row.key, "Am");
        EXPECT_FLOAT_EQ (row.gain, -1.5f);
        EXPECT_FLOAT_EQ (row.peak, 0.75f);
        EXPECT_EQ (row.title, "Demo " + juce::String (k));
        EXPECT_DOUBLE_EQ (row.duration, 30.5 + k);
        EXPECT_EQ (row.filePath, "/Documents/Files/" + db::BundleFiles::fileName (3 + k));

        juce::String datPath;
        // The analysis is found from the copy's full path, and 0 means success. The row stores the
        // short /Documents form, while both analysis files must name the full path.
        ASSERT_EQ (db::makeAnalyzePath (bundle.copied (k).getFullPathName(), datPath, 0), 0);
        analyzer_::AnalysisDatRecord dat;
        ASSERT_EQ (analyzer_::readDatFile (juce::File (datPath), dat, false), 0);
        EXPECT_EQ (dat.path.location, bundle.copied (k).getFullPathName());
        analyzer_::AnalysisExtRecord ext;
        ASSERT_EQ (analyzer_::readExtFile (juce::File (datPath.replace (".DAT", ".EXT")), ext), 0);
        EXPECT_EQ (ext.path.location, bundle.copied (k).getFullPathName());
    }

    // The next start finds the rows and changes nothing.
    const auto before = bundle.copied (0).getLastModificationTime();
    // A new object is needed here because one object installs only once. With the old one, a false
    // result would not show that the stored rows were noticed.
    db::DemoTracks nextStart (bundle.library.manager);
    EXPECT_FALSE (nextStart.installIfNeeded());
    EXPECT_EQ (bundle.copied (0).getLastModificationTime(), before);
    EXPECT_EQ (db::getFilePathsByAudioType (bundle.library.manager, 8).size(), 4);
}

TEST (DemoTracks, AMissingOrShortListOrAFileInPlaceLeavesThoseTracksOut)
{
    {
        Bundle bundle;
        bundle.listFile().deleteFile();
        db::DemoTracks demo (bundle.library.manager);
        // Without the list the audio is still copied but no rows are made. The result true
        // therefore says that the installation ran, not that tracks were added.
        EXPECT_TRUE (demo.installIfNeeded());
        EXPECT_TRUE (bundle.copied (0).existsAsFile());
        EXPECT_TRUE (db::getFilePathsByAudioType (bundle.library.manager, 8).isEmpty());
        EXPECT_FALSE (demo.installIfNeeded()); // once a run
    }
    {
        Bundle bundle;
        const auto text = bundle.listFile().loadFileAsString();
        // Cuts the list before the third entry and closes the tags again, so it stays well-formed
        // XML with only the ids 900 and 901.
        bundle.listFile().replaceWithText (text.substring (0, text.indexOf ("<dict><key>uniqueID</key><string>902")) + "</array></plist>");
        bundle.resources.getChildFile (db::BundleFiles::fileName (4)).deleteFile();
        // Files need not exist before the installation, so it is created first; the user's file
        // then takes the name of the first copy.
        bundle.copied (0).getParentDirectory().createDirectory();
        bundle.copied (0).replaceWithText ("the user's own");
        db::DemoTracks demo (bundle.library.manager);
        EXPECT_TRUE (demo.installIfNeeded());
        // Track 1's copy was there, track 2 is missing, 3 and 4 are not listed.
        EXPECT_TRUE (db::getFilePathsByAudioType (bundle.library.manager, 8).isEmpty());
        EXPECT_EQ (bundle.copied (0).loadFileAsString(), "the user's own");
        // The third track was copied although the list no longer names it, so copying doesn't
        // depend on a list entry; only the row does.
        EXPECT_TRUE (bundle.copied (2).existsAsFile());
        // No temporary file is left beside a copy.
        EXPECT_EQ (bundle.copied (2).getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    }
}
