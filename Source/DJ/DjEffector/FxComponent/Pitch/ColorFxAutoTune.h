#pragma once

#include "ColorFxPitch.h"

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"

#include <array>
#include <vector>

namespace vqxfrm
{

// "CFX AUTO TUNE", the colour layer's pitch corrector. It measures the
// period of the incoming music by rising zero crossings of a copy band-
// limited to 241..430 Hz, finds the nearest of ten notes of the major scale
// picked with Color (G3 upwards), and plays the signal at the speed
// measured period / note period, so that the pitch lands on the note. A
// correction beyond about two semitones (ratios outside 0.87..1.13) is not
// made; one within 0.5 % of unison is held until the next differs from it
// by 0.001 or more. Fourteen crossings with a band level at or below 0.0001
// release the note. Parameter is shown but not used.
//
// Threads: as EffectBase.
class ColorFxAutoTune : public EffectBase
{
public:
    static constexpr int kNotes = 10;

    ColorFxAutoTune (int samplingRate, int bufferSize);

    const char* getName() const override { return "CFX AUTO TUNE"; }
    int process (float* left, float* right, int numFrames) override;

    // The key (0 = C .. 11 = B) of a Color step.
    static int keyOf (int colorStep) noexcept;
    // The pitch amount (playback speed - 1) of a ratio.
    static float amountOfRatio (float ratio) noexcept;

    // Note periods in samples of a key, index 0 the lowest note.
    const std::array<float, kNotes>& getNotePeriods (int key) const noexcept { return tables[(size_t) key].period; }
    int getHeldNote() const noexcept { return heldNote; }
    int getCurrentKey() const noexcept { return currentKey; }
    bool isHolding() const noexcept { return holding; }
    float getCurrentRatio() const noexcept { return currentRatio; }
    int getUpdateInterval() const noexcept { return updateInterval; }
    int getQuietLimit() const noexcept { return quietLimit; }

protected:
    int onSamplingRateChanged (int newRate, int oldRate) override;
    int onBufferSizeChanged (int maxFrames) override;
    int processCore (float* left, float* right, int numFrames) override;
    void updateDryWetLevels() override;

private:
    struct ScaleTable
    {
        std::array<float, kNotes> period {};
        std::array<float, kNotes - 1> threshold {};
        std::array<float, kNotes> upper {}, lower {};
    };

    void buildTables (int rate) noexcept;
    void clearDetector() noexcept;
    void detect (const float* band, int n) noexcept;
    void update() noexcept;
    // Target ratio for note i of the table at a measured period.
    float ratioFor (const ScaleTable& t, int note, float measured) const noexcept;

    LinearParameter color { "Color", "LOW", "HI", 0, Parameter::realKind };
    LinearParameter parameter { "Parameter", "Min", "Max", 1, Parameter::realKind };
    SmoothShiftInteger colorStep { 0, 255, ColorFxPitch::kStepMs, 44100.0f };
    PitchShifter shifter;
    std::vector<float> analysisLeft, analysisRight;
    IirLpf2ndOrder lowPass[4];
    IirHpf2ndOrder highPass[4];
    std::array<ScaleTable, 12> tables {};

    float previous = 0.0f;
    float peak = 0.0f;
    float sinceCrossing = 0.0f;
    float period = 0.0f;
    std::array<float, 6> history {};
    int historyIndex = 0;
    float historySum = 0.0f;
    int quietCount = 0;
    int currentKey = -1;
    int heldNote = -1;

    float currentRatio = 1.0f;
    float targetRatio = 1.0f;
    float heldRatio = 1.0f;
    bool holding = false;
    int updateCounter = 0;

    int updateInterval = 470;
    int quietLimit = 14;
};

} // namespace vqxfrm
