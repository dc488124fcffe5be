#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <vector>

// Told when a setting changes; one operation per setting the bridge reacts
// to, each empty by default. Message thread.
class PreferenceListener
{
public:
    virtual ~PreferenceListener() = default;
    virtual void audioSplitChanged() {}
    virtual void autoGainChanged() {}
    virtual void quantizeSizeChanged() {}
    virtual void crossFaderCurveChanged() {}
    virtual void autoCueChanged() {}
    // "PlayTime" or "StopTime".
    virtual void playStopTimeChanged() {}
    virtual void cfxChanged() {}
    virtual void backSpinLengthChanged() {}
    virtual void demoModeChanged() {}
};

// The settings model: each setting is an integer under its title, with a
// default. A change is stored, then every listener of the process-wide list
// is told, from the last registered to the first.
//
// Threads: getters from any thread but the audio thread; setValue and the
// listener list on the message thread (listeners are told on the caller's
// thread).
class PreferenceManager
{
public:
    static PreferenceManager& sharedManager();

    bool isAutoCue() const { return valueOf ("Auto Cue") != 0; }
    int crossfaderCurve() const { return valueOf ("Cross Fader Curve"); }
    // 0 off, 1 1/8, 2 1/4, 3 1/2, 4 one beat.
    int quantizeSize() const { return valueOf ("Quantize Size"); }
    // Index 0..6: 0 s, 0.5 s, 1, 2, 3, 4, 5 s.
    int deckPlayTime() const { return valueOf ("PlayTime"); }
    int deckStopTime() const { return valueOf ("StopTime"); }
    bool isOnEQAutoGain() const { return valueOf ("Auto Gain") != 0; }
    bool isOnAudioSplit() const { return valueOf ("Audio Split") != 0; }
    bool isOnCFX() const { return valueOf ("KZT-Tiko 4 CFX") != 0; }
    int djKZTFennickBack() const { return valueOf ("BackSpinLength"); }
    int djKZTFennickDemoMode() const { return valueOf ("Demo Mode"); }
    // Hides music-library tracks held only in the cloud; no track of a
    // music folder is, so it changes no list here.
    bool isOniCloudHideMode() const { return valueOf ("iCloud") != 0; }
    // The analysis's tempo range: 0 "48 - 95", 1 "70 - 180", 2 "108 - 215".
    int tempoDetectionRange() const { return valueOf ("Tempo Detection Range"); }
    // The waveforms' colours: 0 "RGB" (by band), 1 "Blue", 2 "Cover Art".
    int waveColor() const { return valueOf ("Wave Color"); }
    // The record button's file format: 0 WAV, 1 AAC (.m4a).
    int recordFormat() const { return valueOf ("RecordFormat"); }
    // What the point sync and the jog's countdown aim at: 0 the next phrase,
    // 1 the next hot cue.
    int pointSync() const { return valueOf ("Sync"); }
    // The countdown's unit: 1 bars, otherwise beats.
    int countUnit() const { return valueOf ("CountUnit"); }
    // The jog rings pulse on the beat.
    bool isOnJogAnimation() const { return valueOf ("Jog Animation") != 0; }
    // A loaded track's cover-art colour becomes its deck's colour.
    bool isOnCoverArtMode() const { return valueOf ("Cover Art") != 0; }

    int valueOf (const juce::String& title) const;
    // False for a title that is not a setting.
    bool setValue (const juce::String& title, int value);
    static juce::StringArray titles();
    // Every setting back to its default (no listener is told).
    void resetToDefaults();

    void addListener (PreferenceListener* listener);
    void removeListener (PreferenceListener* listener);

private:
    PreferenceManager();
    void notify (const juce::String& title);

    mutable std::mutex lock;
    std::map<juce::String, int> values;
    std::vector<PreferenceListener*> listeners;
};
