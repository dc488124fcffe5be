#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "CueInfo.h"
#include "Source/analysis/Files/AnalysisRecords.h"
#include "Source/analysis/Files/sBeatInfo.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db
{

// One track's library row together with what its analysis files hold: read
// by the database thread, the decks and the browser.
//
// Threads: a plain value; one thread at a time.
struct TrackInfo
{
    TrackInfo() { reset(); }

    AudioID identity;
    juce::String title;
    juce::String artist;
    juce::String album;
    std::string keyName;              // the key name of the row
    juce::String artwork;             // the last entry of the row's artwork list
    double duration = 0.0;            // seconds
    std::int64_t genreCategory = 0;
    std::int32_t bpm = 0;
    std::int32_t beatCount = 0;       // entries of the beat grid
    std::vector<sBeatInfo> beatGrid;
    std::int32_t overviewCount = 0;   // columns of the colour overview (1200 when present)
    std::vector<sWholeWaveInfo> overview;
    std::unique_ptr<SongStructInfo> songStructure;
    float gain = 0.0f;
    float peak = 0.0f;
    bool analysed = false;            // analyzeStatus has 1, or the analyzed column is set
    bool songStructureAnalysed = false; // analyzeStatus has 8
    bool failed = false;              // analyzeStatus has 4 and not 2
    std::vector<std::unique_ptr<CueInfo>> cues;
    juce::String location;            // the row's filePath; kept by reset

    // Every field but the location back to its reset value (audio type 1,
    // kind 1, unique id 0; empty texts and lists; zero numbers). Resetting
    // twice is harmless.
    void reset();
};

// The track's record: what the installed source answers (the screens'
// table of loaded files, tests), else the record of the installed library
// (setTrackInfoLibrary, TrackInfoReader.h); none when neither holds it.
//
// Threads: any thread except the audio thread.
std::unique_ptr<TrackInfo> getTrackInfo (const AudioID& track);

// Replaces the source getTrackInfo asks first; an empty function leaves
// only the library. The function is called on the caller's thread.
void setTrackInfoSource (std::function<std::unique_ptr<TrackInfo> (const AudioID&)> source);

// The length of an audio file in seconds, through the engine's readers; 0
// when no reader opens it.
//
// Threads: any thread except the audio thread (opens the file).
double getFileDurationSeconds (const juce::String& location);

} // namespace db
