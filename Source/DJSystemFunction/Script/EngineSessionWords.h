#pragma once

// What the session's word files share: the headers they use, the reply
// helpers ("ok ...", "error: ..."), the parsing of deck words and numbers and
// the settle bounds.
#include "Source/engine/DjEngineIF.h"
#include "Source/engine/PreviewPlayerUnit.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/Audio/AudioSource/reader/TrackCheck.h"
#include "Source/DJSystemFunction/Script/Words/DeckWords.h"
#include "Source/DJSystemFunction/Script/Words/MixScript.h"
#include "Source/ComLib/DB/mediator/LibraryAnalysis.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/IClipTrackPlayer.h"
#include "Source/Common/CommonMessage/CommonMessage.h"
#include "Source/streaming/Beatport/BeatportCompressDataManager.h"
#include "Source/streaming/Beatport/BeatportDownloadManager.h"
#include "Source/streaming/Beatport/BeatportService.h"
#include "Source/streaming/StreamingManager.h"
#include "Source/streaming/StreamingService.h"
#include "Source/streaming/Facade/YvqStreamingDelegate.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/streaming/SoundCloud/SoundCloudCompressDataManager.h"
#include "Source/streaming/SoundCloud/SoundCloudDownloadManager.h"
#include "Source/streaming/SoundCloud/SoundCloudTrackKey.h"
#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/ComLib/DB/main/KeyNames.h"
#include "Source/ComLib/DB/main/TrackInfoReader.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_ColorFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_CrossFaderComp.h"
#include "Source/DJSystemFunction/UI/djplay_HeadPhoneControlComp.h"
#include "Source/DJSystemFunction/UI/djplay_MixerControlComp.h"
#include "Source/DJSystemFunction/UI/djplay_MultiBFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/DJSystemFunction/UI/djplay_UiSampler.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_UiZoomWaveUpdater.h"
#include "Source/Platform/Midi/MidiBackend.h"
#include "Source/Platform/Services/RemoteCommandCenter.h"
#include "Source/controller/MappedController.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/recording/AacAudioFormat.h"
#include "Source/recording/GainAdjustableRecorderUnit.h"
#include "Source/Platform/Foundation/WavFileWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{

// The text after the first `count` words.
inline std::string restAfter (const std::string& line, int count)
{
    std::size_t at = 0;
    for (int i = 0; i < count; ++i)
    {
        at = line.find_first_not_of (" \t", at);
        at = at == std::string::npos ? line.size() : line.find_first_of (" \t", at);
        if (at == std::string::npos)
            return {};
    }
    const auto first = line.find_first_not_of (" \t\r", at);
    if (first == std::string::npos)
        return {};
    return line.substr (first, line.find_last_not_of (" \t\r") - first + 1);
}

inline int deckOf (const std::string& word)
{
    if (word == "1" || word == "deck1")
        return 0;
    if (word == "2" || word == "deck2")
        return 1;
    return -1;
}

inline bool numberOf (const std::string& word, double& value) { return parseScriptNumber (word, value); }

inline std::string ok (const std::string& detail = {}) { return detail.empty() ? "ok" : "ok " + detail; }
inline std::string error (const std::string& reason) { return "error: " + reason; }

inline juce::File fileOf (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()));
}

inline std::string fixed (double value, int decimals)
{
    return juce::String (value, decimals).toStdString();
}

// A recorder result in words.
inline std::string recordingResultText (int code)
{
    switch (code)
    {
        case kRecStarted: return "recording";
        case kRecRefused: return "the recorder refused the parameters";
        case kRecBusy: return "a recording still runs";
        case kRecNoFolder: return "its folder does not exist and could not be made";
        case kRecFileExists: return "the file exists (a recording never replaces a file)";
        case kRecNoSpaceAtStart: return "too little free space (10 MiB are kept free)";
        case kRecCannotOpen: return "the file cannot be opened for writing";
        case kRecNoWriter: return "the format gives no writer";
        case kRecFinished: return "finished";
        case kRecStorageShortage: return "stopped: free space fell below 10 MiB";
        case kRecWriteError: return "stopped: a write failed or the file went";
        default: return "the recorder failed inside";
    }
}


// The audio thread carries out queued commands at the start of a block; two
// block ends after a command was queued, one whole block began after it.
constexpr std::int64_t kBlocksUntilApplied = 2;
// A load or a recording start that gives no answer in this time failed, once
// the message thread has also looked at it this often: the reader asks about
// every millisecond, so on a free machine the time decides; a machine so busy
// that the message thread answers only now and then (and the load's work
// crawls with it) is given the looks as well before the command counts as
// failed.
constexpr double kLongestSettleMs = 30000.0;
constexpr int kLeastSettleLooks = 3000;
// `library wait` fails only after this long without an analysis step.
constexpr double kAnalysisStepMs = 60000.0;

// Whether the registry's Beatport service claims `location` (a track path
// "/v4/catalog/tracks/ID/", or a URL with one).
inline bool isBeatportTrack (const juce::String& location)
{
    return streaming::StreamingManager::exists()
           && streaming::StreamingManager::getInstance().isServiceTrack (streaming::StreamingManager::beatportService, location);
}

// How a deck's location reads in replies and event lines: a file by its
// name (without its extension when asked); a streamed location (a SoundCloud
// key, a Beatport track path) names no file and reads as given.
inline juce::String locationName (const juce::String& location, bool withExtension = true)
{
    if (! juce::File::isAbsolutePath (location) || isBeatportTrack (location))
        return location;
    const juce::File file (location);
    return withExtension ? file.getFileName() : file.getFileNameWithoutExtension();
}

} // namespace

} // namespace vqxfrm
