/*
 * Turns the rows of a constant key and text array into a hash map on first use and answers lookups
 * from that map. A key without a row is its own text, which is why words that read the same in
 * English need no row. Keys match exactly, including case and the spellings used in the rows:
 * "CommonButtunOK" gives "OK", while "CommonButtonOK" would come back unchanged. To add a text,
 * add a row; nothing else has to be registered.
 */
#include "LocalizedString.h"

#include <unordered_map>

namespace platform
{

namespace
{
// Key, English text. Keys that are their own English words are left out.
constexpr const char* kEnglish[][2] = {
    { "CommonButtunOK", "OK" },
    { "CommonButtunCancel", "Cancel" },
    { "CommonButtunDone", "Done" },
    { "CommonButtunDelete", "Delete" },
    { "CommonButtunNo", "No" },
    { "CommonButtunBack", "Back" },
    { "CommonError", "Error" },
    { "BrowseAnalyzing", "Analyzing" },
    { "BrowseSearch", "Search" },
    { "BrowseEdit", "Edit" },
    { "BrowseHistoryJanuary", "January" },
    { "BrowseHistoryFebruary", "February" },
    { "BrowseHistoryMarch", "March" },
    { "BrowseHistoryApril", "April" },
    { "BrowseHistoryMay", "May" },
    { "BrowseHistoryJune", "June" },
    { "BrowseHistoryJuly", "July" },
    { "BrowseHistoryAugust", "August" },
    { "BrowseHistorySeptember", "September" },
    { "BrowseHistoryOctober", "October" },
    { "BrowseHistoryNovember", "November" },
    { "BrowseHistoryDecember", "December" },
    { "Browse_UnknownAlbum", "Unknown Album" },
    { "CautionCheckSettingNetwork", "Cannot connect to the network. Check the network settings." },
    { "CautionSlipwhileHotCueSampler", "Slip mode cannot be used while the hot cue sampler plays." },
    { "CautionSyncWhileAnalyzing", "Sync is not available while the track is being analyzed." },
    { "CautionSlipWhileSlicer", "Slip mode cannot be used while the slicer is on." },
    { "CautionControlWhileSlicer", "This control is not available while the slicer is on." },
    { "CautionLoadLock", "The deck is playing. Load the track anyway?" },
    { "CautionSyncNoGrid", "Sync is not available: the track has no beat grid." },
    { "CautionGrid", "The beat grid cannot be edited while the deck plays." },
    { "CautionStopRecLackStorage", "Recording stopped: not enough free storage." },
    { "CautionSyncoverTempoRange", "Sync is not available: the tempo is outside the tempo range." },
    { "CautionSetCueBeforeZeroSec", "A cue point cannot be set before the start of the track." },
    { "CautionLoadUnsupportFile", "This file format is not supported." },
    { "Caution_UnableLoadFile", "The file could not be loaded." },
    { "CautionLoadIcloudTrack", "Tracks that are not on this device cannot be loaded." },
    { "CautionAutomixNoAPlaylist", "Select a playlist for automix." },
    { "CautionConnectNetwork", "Connect to the network to use this function." },
    { "BPM_BpmRangeWord", "The BPM is outside the BPM range." },
    { "Caution_DemoTrack", "This function is not available for demo tracks." },
    { "Caution_AleadyAddedFile", "The file has already been added." },
    { "Caution_NoTracksInAutomixPlaylist", "There are no tracks in the automix playlist." },
    { "Caution_SkipBeatportTracksDuringRec", "Beatport tracks are skipped while recording." },
    { "Caution_UnablePlayBeatportTracksDuringRec", "Beatport tracks cannot be played while recording." },
    { "Caution_SkipSoundCloudTracksDuringRec", "SoundCloud tracks are skipped while recording." },
    { "Caution_UnablePlaySoundCloudTracksDuringRec", "SoundCloud tracks cannot be played while recording." },
    { "Caution_DisconnectKZTTiko", "The controller was disconnected." },
    { "Caution_DisconnectKZT410", "The KZT-410 was disconnected." },
    { "Caution_BeatportLoad", "The Beatport track could not be loaded." },
    { "Caution_SoundCloudLoad", "The SoundCloud track could not be loaded." },
    { "Caution_StreamingServerNetworkError", "Cannot reach the streaming server. Check the network connection." },
    { "Caution_BeatportServerError", "A Beatport server error occurred." },
    { "Caution_BeatportTrackDownloadError", "The Beatport track could not be downloaded." },
    { "Caution_StreamingLoginError", "Could not log in to the streaming service. Please log in again." },
    { "Caution_StreamingNotEnoughStorage", "There is not enough free storage for streaming." },
    { "Caution_StreamingMaximumPlaybackError", "The streaming service's playback limit has been reached." },
    { "Caution_StreamingTrackNotFound", "The track was not found on the streaming service." },
    { "Caution_BeatportDeviceLimit", "Beatport is playing on too many devices." },
    { "Settings_Inquiry", "Contact Support" },
    { "URLInquiry_Beatport", "https://support.beatport.com" },
    { "BasicHotCueA", "A" },
    { "BasicHotCueB", "B" },
    { "BasicHotCueC", "C" },
    { "BasicHotCueD", "D" },
    { "BasicHotCueE", "E" },
    { "BasicHotCueF", "F" },
    { "BasicHotCueG", "G" },
    { "BasicHotCueH", "H" },
    { "BasicSLicer", "SLICER" },
    { "BasicWaveRST", "RST" },
    { "BasicGrid", "GRID" },
    { "BasicGridSet", "SET" },
    { "BasicGridReset", "RESET" },
    { "BasicDeck1", "1" },
    { "BasicDeck2", "2" },
    { "BasicRemainTime", "REMAIN" },
    { "BasicTempo6", "\xc2\xb1" "6%" },
    { "BasicTempo10", "\xc2\xb1" "10%" },
    { "BasicTempo16", "\xc2\xb1" "16%" },
    { "BasicTempoWide", "WIDE" },
    { "Beat1Slash16", "1/16" },
    { "Beat1Slash8", "1/8" },
    { "Beat1Slash4", "1/4" },
    { "Beat1Slash2", "1/2" },
    { "Beat3Slash4", "3/4" },
    { "Beat1", "1" },
    { "Beat2", "2" },
    { "Beat4", "4" },
    { "Beat8", "8" },
    { "Beat16Slash1", "16/1" },
    { "Percent60", "60%" },
    { "Percent80", "80%" },
    { "FXRoll", "ROLL" },
    { "FXFlanger", "FLANGER" },
    { "FXEcho", "ECHO" },
    { "FXReverb", "REVERB" },
};

// Builds the map inside the initialiser of a function-local static, so the language guarantees
// that it runs once, even when several threads make the first call together; the others wait until
// the map is complete. After that the map is const and needs no lock. Building on first use also
// keeps it independent of the order in which static objects of other source files are initialised.
const std::unordered_map<juce::String, juce::String>& table()
{
    static const auto made = [] {
        std::unordered_map<juce::String, juce::String> map;
        // Both columns go through fromUTF8() because a text may hold non-ASCII characters: the two
        // escaped bytes in the "BasicTempo6" row form a single character before "6%". Those
        // literals are split after the escape, since a hex escape would otherwise take the
        // following digit as part of itself. With emplace() the first row of a repeated key wins,
        // and a later one is ignored without notice.
        for (const auto& row : kEnglish)
            map.emplace (juce::String::fromUTF8 (row[0]), juce::String::fromUTF8 (row[1]));
        return map;
    }();
    return made;
}
} // namespace

// Looks the key up once and falls back to the key itself, so "BrowseEdit" gives "Edit" and a key
// with no row, such as "Playlist", gives "Playlist". An empty key has no row and comes back empty.
juce::String LocalizedString::get (const juce::String& key)
{
    const auto found = table().find (key);
    // Comparing with end() of a second table() call is valid because each call returns the same
    // map object.
    return found != table().end() ? found->second : key;
}

// False does not mean that get() has nothing to show: a word left out because it is its own
// English text also answers false. Use this to tell a real row from the fallback, which the result
// of get() alone cannot show.
bool LocalizedString::has (const juce::String& key)
{
    return table().count (key) != 0;
}

} // namespace platform
