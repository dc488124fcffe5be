/*
 * Turns a fixed list of keys into localised texts in one pass, then answers lookups from memory.
 * Whichever Texts method is called first goes through loaded(), which fills two lists and two maps
 * behind std::call_once; afterwards the same tables are handed out as const, so readers need no
 * lock. The first list and map serve keys and get, the second pair serves twiceLoadedKeys and
 * secondCopy. A key that is not listed still gets an answer from get, by a direct lookup in the
 * localisation table.
 */
#include "Texts.h"

#include "Source/Platform/Foundation/LocalizedString.h"

#include <mutex>
#include <unordered_map>

namespace shell
{

namespace
{
// Each string goes to the localisation table letter for letter, so spellings such as
// "CommonButtunOK" or "Caution_AleadyAddedFile" are part of the key and must agree with the table
// and with the callers. Changing one here alone would make get miss the stored text for the old
// spelling. Texts::keys hands the entries out in the order written here. A key left out of the
// list still resolves through the fallback in Texts::get, but with a table lookup on each call.
constexpr const char* kKeys[] = {
    "CommonButtunOK", "CommonButtunCancel", "BrowseAnalyzing", "AgreementIAgree", "BrowseSearch", "CommonError",
    "BrowseEdit", "CommonButtunDone", "CommonButtunDelete", "CommonButtunNo", "CommonButtunBack",
    "BrowseHistoryJanuary", "BrowseHistoryFebruary", "BrowseHistoryMarch", "BrowseHistoryApril", "BrowseHistoryMay",
    "BrowseHistoryJune", "BrowseHistoryJuly", "BrowseHistoryAugust", "BrowseHistorySeptember",
    "BrowseHistoryOctober", "BrowseHistoryNovember", "BrowseHistoryDecember", "Caution_UpdateKZT410Available",
    "CautionVersionUpTiko4", "CautionVerifyingUpdate", "Caution_KZT410IsUpToDate", "CautionUpdateLatest",
    "Caution_PreviousKZT410UpdateFailed", "CautionUpdateRetry1", "CautionUpdateRetry2", "CautionUpdateRetry3",
    "CautionUpdateLater", "Caution_DonotTurnOffKZT410WithDownloadingUpdate",
    "Caution_DonotTurnOffKZTTiko4WithDownloadingUpdate", "Caution_UpdateKZT410Completed", "CautionCompleteUpdate",
    "Caution_DonotTurnOffKZT410WithUpdating", "Caution_DonotTurnOffKZTTiko4WithUpdating", "VersionupTiko4Later",
    "VersionupTiko4InstallNow", "CautionCheckSettingNetwork", "Caution_UpdateFailureAndRebootKZT410",
    "CautionRebootTiko4", "CautionUpdateError", "AgreementLicense", "AgreementTitle", "SettingsTitle",
    "SettingAudio", "SettingAutoGain", "Settings_WordAutoGain", "SettingMasterVolume", "Settings_WordMasterVolume",
    "SettingPreCueing", "SettingSplitOutput", "SettingHeadPhoneVolume", "SettingMixingCueMaster",
    "Settings_Word1stSplit", "Settings_Word2ndSplit", "SettingAudioDeviceSetup", "SettingMasterOutput",
    "SettingHeadPhonesOutput", "Settings_Details", "SettingQuantize", "Settings_WordQuantize",
    "SettingCrossFadeCurve", "Settings_WordCrossfaderCurveSharp", "Settings_WordCrossfaderCurveSmooth",
    "Settings_WordPhraseSync", "Settings_WordHotcueSync", "Settings_WordCrossfaderCurve", "SettingStartTimeEndTime",
    "Settings_WordStarttime", "SettingEndTime", "Settings_WordEndtime", "SettingAutoCue", "Settings_WordAutoGue",
    "SettingLoadLock", "Settings_WordLoadLock", "SettingResetEQ", "Settings_WordEQReset", "SettingSharpIncrease",
    "SettingMiddleIncrease", "SettingGradualIncrease", "SettingTrackLoading", "SettingAnalysis", "SettingBPMRange",
    "Settings_WordBPMRange", "SettingPlayPause", "Settings_WordPointSyncAndCountDown",
    "Settings_TargetOfPointSyncAndCountDown", "Settings_WordSelectTargetOfPointSyncAndCountDown", "SettingRecording",
    "Settings_RecFormat", "Settings_WordRecFormat", "SettingView", "SettingCoverArtMode",
    "Settings_WordCoverArtMode", "SettingCountDown", "SettingCountDownObject", "Settings_CountDown",
    "Settings_WordCountDown", "SettingWave", "Settings_WordWaveform", "Settings_JogRingAnimation",
    "Settings_WordJogRingAnimation", "Settings_HideTracks", "Settings_WordHideTracks",
    "Settings_KZT410PadAssignment", "Settings_WordKZT410PadAssignment", "Settings_Tutorial", "SettingController",
    "SettingTiko4", "SettingEQMode", "SettingEQModeComment", "TutorialSetup_01Button02", "Settings_BackSpinLength",
    "Settings_WordBackSpinLength", "Settings_DemoMode", "Settings_WordDemoMode", "Blue", "RGB", "Cover Art",
    "SettingBrowse", "SettingFirmwareUpdate", "Settings_ConnectKZT410", "Settings_ConnectKZT410_howtodisconnect",
    "SettingInformation", "SettingTips_Header", "SettingTips", "SettingHint1", "SettingHint2", "SettingHint3",
    "SettingHint4", "SettingHint5", "SettingHint6", "SettingHint7", "SettingHint8", "SettingHint9", "SettingHint10",
    "SettingHint11", "SettingHint12", "SettingHint13", "URLHint1", "URLHint2", "URLHint3", "URLHint4", "URLHint5",
    "URLHint6", "URLHint7", "URLHint8", "URLHint9", "URLHint10", "URLHint11", "URLHint12", "URLHint13",
    "SettingHintTiko1", "SettingHintTiko2", "SettingHintTiko3", "SettingHintTiko4", "SettingHintTiko5",
    "SettingHintTiko6", "SettingHintTiko7", "URLHintTiko1", "URLHintTiko2", "URLHintTiko3", "URLHintTiko4",
    "URLHintTiko5", "URLHintTiko6", "URLHintTiko7", "SettingTipsTiko4", "SettingTipsKZT410", "URLHintKZT410",
    "SettingHelp", "Qamo", "SettingFAQWeb", "Settings_Inquiry", "SettingSupportedHardware", "SettingTiko4Web",
    "SettingTiko3Web", "SettingOtherApps", "SettingAboutQamo", "Settings_Account", "Settings_AccountInfo",
    "SettingBeatport", "Settings_WordAccountInfoBeatport", "SettingMixcloud", "Settings_WordAccountInfoMixcloud",
    "SettingSoundCloud", "Settings_WordAccountInfoSoundCloud", "URLQamoWeb", "URLFAQWeb_iPhone", "URLTiko3Web",
    "URLTiko4Web", "URLKZT410Web", "URLUserForum", "SettingOtherApps_tessaloom", "SettingOtherApps_zqmrec",
    "SettingOtherApps_jexo", "URL_TessaloomMobile", "URL_ZQMRec", "URL_Jexo", "Settings_WordDemoModeDisable",
    "Settings_WordDemoModeDemo_1min", "Settings_WordDemoModeDemo_5min", "Settings_WordDemoModeDemo_10min",
    "Settings_BackSpinLengthShort", "Settings_BackSpinLengthNormal", "Settings_BackSpinLengthLong",
    "Settings_SoftwareLicense", "CautionSlipwhileHotCueSampler", "CautionSyncWhileAnalyzing",
    "CautionSlipWhileSlicer", "CautionControlWhileSlicer", "CautionLoadLock", "CautionSyncNoGrid", "CautionGrid",
    "CautionStopRecLackStorage", "CautionSyncoverTempoRange", "CautionSetCueBeforeZeroSec",
    "CautionLoadUnsupportFile", "Caution_UnableLoadFile", "CautionLoadIcloudTrack", "CautionAutomixNoAPlaylist",
    "Master Volume is disabled. Control the master volume with the connected DJ equipment.", "CautionConnectNetwork",
    "CautionSameRecList", "SpotifyCautionLoadSpotifyTrack", "CautionTrackNotAvailable", "BPM_BpmRangeWord",
    "Caution_DemoTrack", "Caution_AleadyAddedFile", "Caution_NoTracksInAutomixPlaylist",
    "Caution_SkipBeatportTracksDuringRec", "Caution_SkipSoundCloudTracksDuringRec",
    "Caution_UnablePlayBeatportTracksDuringRec", "Caution_UnablePlaySoundCloudTracksDuringRec",
    "Caution_DisconnectKZTTiko", "Caution_DisconnectKZT410", "CautionVersionUpKZT410", "Caution_Muteness",
    "Caution_UnableConnectToKZT410", "Caution_UnableConnectToTiko", "Caution_BeatportLoad", "Caution_SoundCloudLoad",
    "Browse_AddToPlaylist", "BrowseAnalyze", "BrowseEditTitle", "BrowseSort", "BrowseTitle", "BrowseArtist",
    "BrowseBPM", "BrowseTime", "BrowseKey", "BrowseReset", "Browse_SelectLibrary", "Browse_MyMusic",
    "Browse_Beatport", "Browse_Files", "BrowseCloud", "Other", "BrowseAddTracks", "Browse_NoTracksInThisPlaylist",
    "Browse_AddToThisPlaylist", "Browse_AddAll", "Browse_CancelAll", "BrowseSellectAll", "BrowseClearAll",
    "Browse_CreateNewPlaylist", "Browse_EnterNewPlaylistName", "Browse_StartAutomixWithThisList", "Browse_LogIn",
    "Browse_SelectPlaylistToAdd", "Browse_UnknownAlbum", "Suggestion_TrackOnDeck1", "Suggestion_TrackOnDeck2",
    "Suggestion_MessageNoTrackLoadedOnDeck1", "Suggestion_MessageNoTrackLoadedOnDeck2",
    "Suggestion_WordNoTrackLoadedOnDeck1", "Suggestion_WordNoTrackLoadedOnDeck2", "Rec_ShareTitle",
    "Rec_UploadMixcloud", "Rec_UploadSoundCloud", "Rec_ShareLink", "Rec_ShareOthers", "Rec_UploadComplete",
    "CautionMediaLibraryOff(title)", "CautionMediaLibraryOff(body)", "CautionLearnMore", "Automix_Start",
    "Automix_Stop", "Automix_AutomixPlaylist", "Automix_Shuffle", "Automix_Mix", "Automix_MixTiming",
    "Automix_MixLength", "Automix_MixLengthShort", "Automix_MixLengthLong", "Automix_MixTransitionFx",
    "Automix_SelectAutomixPlaylist", "Automix_AllTracks", "Automix_Playlist", "Automix_Album",
    "Automix_MixTimingMiddle", "Automix_MixTimingLatterHalf", "Automix_MixTimingLastHotCue",
    "Automix_PlaylistSelected", "URLFAQTroubleshootingiPhone", "PopHint_Quit", "Caution_StreamingLoginError",
    "Caution_BeatportServerError", "Caution_StreamingServerNetworkError", "Caution_BeatportInvalidAccount",
    "Caution_SoundCloudInvalidAccount", "Caution_StreamingNotEnoughStorage", "Caution_StreamingTrackNotFound",
    "Caution_BeatportTrackDownloadError", "Caution_StreamingTrackDownloadError",
    "Caution_StreamingMaximumPlaybackError", "Caution_BeatportDeviceLimit", "Caution_Soundcloud_Go_NotUpgrade",
    "Caution_Soundcloud_Go_Upgrade", "URLInquiry_Beatport", "Settings_WordTime_0Sec", "Settings_WordTime_halfSec",
    "Settings_WordTime_1s", "Settings_WordTime_2s", "Settings_WordTime_3s", "Settings_WordTime_4s",
    "Settings_WordTime_5s", "Settings_QuantizeBeatOff", "Settings_QuantizeBeat1_8", "Settings_QuantizeBeat1_4",
    "Settings_QuantizeBeat1_2", "Settings_QuantizeBeat1"
};

// Every entry here also stands in kKeys, so its text is fetched twice: once into `texts` and once
// into `secondTexts`. An entry added here but not there would be found by secondCopy, while get
// would have to take its fallback.
constexpr const char* kTwiceLoaded[] = { "SettingStartTimeEndTime", "SettingAutoCue", "TutorialSetup_01Button02",
                                         "CautionControlWhileSlicer", "CautionConnectNetwork", "Caution_DemoTrack" };

// The vectors keep the loading order, which an unordered_map does not; the maps give the lookup by
// key. `keys` belongs with `texts` and `twice` with `secondTexts`, and each list is filled
// together with its map.
struct Loaded
{
    std::vector<juce::String> keys, twice;
    std::unordered_map<juce::String, juce::String> texts, secondTexts;
};

// Fills the tables on the first call and returns the same object on each later one. A thread that
// arrives during the first fill waits in call_once until it has ended, so no caller sees
// half-filled maps.
const Loaded& loaded()
{
    static Loaded made;
    static std::once_flag once;
    std::call_once (once, [] {
        // The key array is taken by reference with a deduced type, because the two arrays differ
        // in length and the range-for needs that length. Passed as a plain pointer, the array
        // could not be looped over this way.
        const auto load = [] (const auto& keys, std::vector<juce::String>& list, std::unordered_map<juce::String, juce::String>& texts) {
            for (const auto* key : keys)
            {
                // The conversion is spelled out because juce::String's constructor from a plain
                // char pointer is meant for ASCII; fromUTF8 keeps a key with other characters
                // intact too.
                list.push_back (juce::String::fromUTF8 (key));
                // emplace leaves an existing entry alone, so a key written twice in one array
                // would appear twice in its list but keep a single text, the first one fetched.
                texts.emplace (list.back(), platform::LocalizedString::get (list.back()));
            }
        };
        load (kKeys, made.keys, made.texts);
        load (kTwiceLoaded, made.twice, made.secondTexts);
    });
    return made;
}
} // namespace

// Returns the text by value, so a caller can change its copy without touching the table. For
// "BrowseKey" the find succeeds and the text stored at loading comes back; for an unlisted key the
// answer is whatever the localisation table gives at the time of the call.
juce::String Texts::get (const juce::String& key)
{
    const auto& texts = loaded().texts;
    const auto found = texts.find (key);
    return found != texts.end() ? found->second : platform::LocalizedString::get (key);
}

const std::vector<juce::String>& Texts::keys()
{
    // The first call here loads all the texts as well, not just the list. The reference points
    // into a static object, so callers may keep it while the program runs.
    return loaded().keys;
}

const std::vector<juce::String>& Texts::twiceLoadedKeys()
{
    return loaded().twice;
}

juce::String Texts::secondCopy (const juce::String& key)
{
    const auto& texts = loaded().secondTexts;
    const auto found = texts.find (key);
    // "SettingAutoCue" gives its second text here, while "BrowseKey", though loaded once, gives an
    // empty string. Unlike get, this does not fall back to the localisation table.
    return found != texts.end() ? found->second : juce::String();
}

} // namespace shell
