/*
 * Checks where the application's folders lie under the documents folder, how they are created, and
 * that a file is replaced as a whole or not at all. The fixture points the process-wide
 * DocumentsFolder at a temporary place and resets it afterwards, so the folder tests touch nothing
 * else. The writer test needs no such setting and uses a temporary folder of its own.
 */
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/AtomicFileWriter.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using platform::DirectoryPath;

namespace
{
// `documents` is only a path: nothing here creates it, so a test can tell whether
// createAppDirectory did. The members build on one another and must stay in this order.
class AppDirectories : public ::testing::Test
{
protected:
    AppDirectories() { platform::DocumentsFolder::set (documents.getFullPathName()); }
    ~AppDirectories() override { platform::DocumentsFolder::set ({}); }

    testkit::TemporaryFolder temporary;
    juce::File documents = temporary.file ("Documents");
    juce::String root = documents.getFullPathName();
};
} // namespace

TEST_F (AppDirectories, KindsNameFoldersUnderTheDocumentsFolder)
{
    EXPECT_EQ (DirectoryPath::directoryPath (0), root);
    EXPECT_EQ (DirectoryPath::directoryPath (1), root + "/.BrenmarDJ/DB");
    EXPECT_EQ (DirectoryPath::directoryPath (2), root + "/.BrenmarDJ/DB/Backup");
    EXPECT_EQ (DirectoryPath::directoryPath (3), root + "/.BrenmarDJ/Analyze");
    EXPECT_EQ (DirectoryPath::directoryPath (4), root + "/.DL");
    EXPECT_EQ (DirectoryPath::directoryPath (5), root + "/Recording");
    EXPECT_EQ (DirectoryPath::directoryPath (6), root + "/.BrenmarDJ/copy");
    EXPECT_EQ (DirectoryPath::directoryPath (7), root + "/Files");
    // Kinds outside 0 to 7 give an empty path instead of an error.
    EXPECT_EQ (DirectoryPath::directoryPath (8), "");
    EXPECT_EQ (DirectoryPath::directoryPath (-1), "");
}

TEST_F (AppDirectories, CreationMakesParentsAndKeepsWhatExists)
{
    // Neither call may create anything: kind 0 is the documents folder itself and kind 8 names no
    // folder.
    platform::createAppDirectory (0);
    platform::createAppDirectory (8);
    EXPECT_FALSE (documents.exists());

    platform::createAppDirectory (1);
    EXPECT_TRUE (documents.getChildFile (".BrenmarDJ/DB").isDirectory());
    // A marker file, to show that creating the folder again, or one inside it, does not empty it.
    documents.getChildFile (".BrenmarDJ/DB/main.db").replaceWithText ("kept");
    platform::createAppDirectory (1);
    platform::createAppDirectory (2);
    EXPECT_EQ (documents.getChildFile (".BrenmarDJ/DB/main.db").loadFileAsString(), "kept");
    EXPECT_TRUE (documents.getChildFile (".BrenmarDJ/DB/Backup").isDirectory());
}

TEST (AtomicFileWriter, ReplacesWholeOrLeavesTheOldFile)
{
    testkit::TemporaryFolder folder;
    const auto target = folder.file ("ANLZ0000.DAT");
    const char first[] = "first version";
    // sizeof counts the terminating zero too, so 14 bytes are written for 13 letters and spaces.
    ASSERT_TRUE (platform::AtomicFileWriter::write (target, first, sizeof (first)));
    EXPECT_EQ (target.getSize(), static_cast<juce::int64> (sizeof (first)));

    const std::string second (100000, 'x');
    ASSERT_TRUE (platform::AtomicFileWriter::write (target, second.data(), second.size()));
    EXPECT_EQ (target.loadFileAsString().toStdString(), second);
    // Exactly one file means that no temporary was left beside the target.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);

    // A folder that does not exist: nothing written, nothing left behind.
    EXPECT_FALSE (platform::AtomicFileWriter::write (folder.file ("missing/ANLZ0000.DAT"), first, sizeof (first)));
    // A folder in place of the file: the rename fails and the temporary goes.
    folder.file ("taken").getChildFile ("inside").create();
    EXPECT_FALSE (platform::AtomicFileWriter::write (folder.file ("taken"), first, sizeof (first)));
    // Only files are counted, so the folder `taken` does not matter and the one file is still the
    // target from above.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}
