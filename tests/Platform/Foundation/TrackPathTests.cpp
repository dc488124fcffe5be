/*
 * Checks how the text of a track location becomes an absolute path. SoundCloud locations pass
 * through untouched, a tilde becomes the home directory, relative text is joined to the working
 * directory, and trailing separators are dropped.
 */
#include "Source/Platform/Foundation/TrackPath.h"

#include <gtest/gtest.h>

using platform::TrackPath;

namespace
{
juce::String home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName(); }
juce::String workingDirectory() { return juce::File::getCurrentWorkingDirectory().getFullPathName(); }
} // namespace

TEST (TrackPath, SoundCloudLocationsStayUnchanged)
{
    EXPECT_EQ (TrackPath::parseAbsolutePath ("soundcloud:tracks:123456"), "soundcloud:tracks:123456");
    EXPECT_EQ (TrackPath::parseAbsolutePath ("soundcloud:tracks:"), "soundcloud:tracks:");
    EXPECT_EQ (TrackPath::parseAbsolutePath ("soundcloud:tracks:99/"), "soundcloud:tracks:99/");
}

TEST (TrackPath, LookalikesAreRelativePathsJoinedToTheWorkingDirectory)
{
    // The prefix is matched with its exact case and its second colon; text that misses either is
    // handled like any other relative path.
    EXPECT_EQ (TrackPath::parseAbsolutePath ("Soundcloud:tracks:123456"), workingDirectory() + "/Soundcloud:tracks:123456");
    EXPECT_EQ (TrackPath::parseAbsolutePath ("soundcloud:tracks123456"), workingDirectory() + "/soundcloud:tracks123456");
}

TEST (TrackPath, TrailingSeparatorsGoButTheRootStays)
{
    EXPECT_EQ (TrackPath::parseAbsolutePath ("/music/a.wav/"), "/music/a.wav");
    EXPECT_EQ (TrackPath::parseAbsolutePath ("/music///"), "/music");
    // Stripping has to stop at the root, or the path would end up empty.
    EXPECT_EQ (TrackPath::parseAbsolutePath ("/"), "/");
}

TEST (TrackPath, TildeExpandsToTheHomeDirectory)
{
    EXPECT_EQ (TrackPath::parseAbsolutePath ("~"), home());
    EXPECT_EQ (TrackPath::parseAbsolutePath ("~/Music/"), home() + "/Music");
}

TEST (TrackPath, UnknownUserKeepsItsText)
{
    // The unknown user's tilde is neither expanded nor joined to the working directory, yet the
    // trailing separator still goes.
    EXPECT_EQ (TrackPath::parseAbsolutePath ("~no_such_user_here/Music/"), "~no_such_user_here/Music");
}

TEST (TrackPath, EmptyTextStaysEmpty) { EXPECT_EQ (TrackPath::parseAbsolutePath (""), ""); }
