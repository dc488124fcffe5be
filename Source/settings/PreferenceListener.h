#pragma once

// Told when a setting changes, one operation per setting, each empty by
// default (the engine bridge's UI manager applies the settings it reacts
// to). No operation carries the value: a listener reads it through
// PreferenceManager's getters. Called on the thread that announced the
// change (the message thread).
class PreferenceListener
{
public:
    virtual ~PreferenceListener() = default;
    virtual void audioSplitChanged() {}
    virtual void cueMasterRatioChanged() {}
    virtual void autoGainChanged() {}
    // No setting raises it.
    virtual void eqTrimChanged() {}
    virtual void quantizeSizeChanged() {}
    virtual void crossFaderCurveChanged() {}
    // "Sync": the point sync's target.
    virtual void deckCuePointJumpChanged() {}
    virtual void autoCueChanged() {}
    virtual void eqParameterResetChanged() {}
    virtual void deckLoadLockChanged() {}
    virtual void tempoDetectionRangeChanged() {}
    // "PlayTime" or "StopTime".
    virtual void playStopTimeChanged() {}
    virtual void recordFormatChanged() {}
    // No setting raises it.
    virtual void countUnitChanged() {}
    // No setting raises it.
    virtual void pointSyncChanged() {}
    virtual void coverArtModeChanged() {}
    virtual void jogAnimationChanged() {}
    virtual void waveColorChanged() {}
    virtual void browseiCloudChanged() {}
    virtual void kztFennickChanged() {}
    virtual void cfxChanged() {}
    virtual void backSpinLengthChanged() {}
    virtual void demoModeChanged() {}
};
