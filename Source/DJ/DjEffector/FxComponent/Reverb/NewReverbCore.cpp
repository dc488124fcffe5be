/*
 * Glides three parameters towards their set values in steps of fixed length while running audio
 * through a reverb network. When settled it picks up one changed parameter, has the listener
 * rewrite the voicing, copies it and starts a step; at the end of a step it either moves on and
 * starts another or settles. Input filtering and output gain cover the whole sub-block, with the
 * combs and all-passes run step by step between them.
 */
#include "NewReverbCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

NewReverbCore::NewReverbCore (int samplingRate, int blockSizeIn, Listener& l)
    : SamplingRateAndBufferSizeVariable<float, float> ((float) rateOrDefault (samplingRate),
                                                       1.0f / (float) rateOrDefault (samplingRate)),
      listener (l), network (rateOrDefault (samplingRate), blockSizeIn, 0.0f)
{
    const int rate = rateOrDefault (samplingRate);
    pitch.initialiseInteger (0, 100, 50, 50);
    reverbTime.initialiseReal (0.0f, 6000.0f, 500.0f, 500.0f);
    roomSize.initialiseReal (10.0f, 100.0f, 38.0f, 38.0f);
    // The order has to match the Index enum.
    parameterList = { &pitch, &reverbTime, &roomSize };
    inputGainRamp.setSampleRate ((double) rate);
    inputGainRamp.setValue (0.0f);
    setNumChannels (4);
    setBufferSize (std::max (blockSizeIn, 1));
}

NewReverbCore::~NewReverbCore() = default;

// Resizing restarts the reverb: the reload below clears the network, so a ringing tail is lost.
bool NewReverbCore::onBufferSizeChanged()
{
    network.setBufferSize (blockSize);
    updateFixedParameters();
    return true;
}

bool NewReverbCore::onSampleRateChanged (int)
{
    network.setSampleRate (sampleRate, invSampleRate);
    inputGainRamp.setSampleRate ((double) (int) sampleRate);
    // Comes after the new rate is in place, since the reload derives the step length in samples
    // from it.
    updateFixedParameters();
    return true;
}

void NewReverbCore::updateCombParameters() noexcept
{
    comb = listener.comb;
    stepTimeMs = listener.stepTimeMs;
    inputGainRamp.setTarget (comb.inputGain);
    network.setCombParameters (comb);
    // 3.3333333 ms at 44100 Hz is about 147 samples; the fraction is dropped.
    stepSamples = (int) (stepTimeMs * 0.001f * sampleRate);
    network.setSmoothingTime (stepTimeMs);
}

void NewReverbCore::updateFixedParameters() noexcept
{
    fixed = listener.fixed;
    network.setFixedParameters (fixed);
    updateCombParameters();
    network.clearState();
    stepRemaining = 0;
    settled = true;
}

// Call the listener first: this copies whatever voicing it holds at that moment.
void NewReverbCore::startStep() noexcept
{
    settled = false;
    updateCombParameters();
    stepRemaining = stepSamples;
}

void NewReverbCore::processRun (float* left, float* right, int n) noexcept
{
    // A step length that truncates to 0 arrives here as an empty run.
    if (n < 1)
        return;
    inputGainRamp.process (left, right, left, right, n);
    network.runCombsAndAllPasses (left, right, n);
}

void NewReverbCore::process (float* left, float* right, int n) noexcept
{
    const int capacity = network.capacity();
    // With a capacity of 256, a call for 1000 frames becomes three runs of 256 and one of 232.
    while (n > capacity)
    {
        process (left, right, capacity);
        left += capacity;
        right += capacity;
        n -= capacity;
    }
    if (n < 1)
        return;

    // Knobs are not read during a glide; a change made meanwhile waits for a later sub-block.
    // Pitch goes before room, and room before time.
    if (settled)
    {
        int p = 50;
        pitch.getValue (&p);
        float room = 10.0f, time = 500.0f;
        roomSize.getValue (&room);
        reverbTime.getValue (&time);
        if (p != targetPitch)
        {
            targetPitch = p;
            listener.onPitchChanged (currentPitch, targetPitch, stepTimeMs);
            startStep();
        }
        else if (std::abs (room - targetRoom) >= kFloatEpsilon)
        {
            targetRoom = room;
            // The current room has not moved yet, so the first step is voiced for the old size and
            // the movement begins when it ends.
            listener.onRoomSizeChanged (currentRoom, targetRoom, stepTimeMs);
            startStep();
        }
        else if (std::abs (time - targetTime) >= kFloatEpsilon)
        {
            targetTime = time;
            listener.onReverbTimeChanged (currentTime, targetTime, stepTimeMs);
            startStep();
        }
    }

    network.filterInput (left, right, n);

    float* l = left;
    float* r = right;
    for (int rest = n; rest > 0;)
    {
        if (settled)
        {
            processRun (l, r, rest);
            break;
        }
        if (rest < stepRemaining)
        {
            processRun (l, r, rest);
            stepRemaining -= rest;
            break;
        }
        const int k = stepRemaining;
        processRun (l, r, k);
        l += k;
        r += k;
        rest -= k;
        stepRemaining = 0;
        // Provisional: startStep clears it again if pitch or room still has some way to go.
        settled = true;
        if (currentPitch != targetPitch)
        {
            currentPitch += targetPitch > currentPitch ? 1 : -1;
            listener.onPitchChanged (currentPitch, targetPitch, stepTimeMs);
            startStep();
        }
        else if (std::abs (currentRoom - targetRoom) >= kFloatEpsilon)
        {
            // Moves at most one unit and lands exactly on the target: 10 to 12.5 passes through 11
            // and 12.
            currentRoom += std::clamp (targetRoom - currentRoom, -1.0f, 1.0f);
            listener.onRoomSizeChanged (currentRoom, targetRoom, stepTimeMs);
            startStep();
        }
        else if (std::abs (currentTime - targetTime) >= kFloatEpsilon)
            currentTime = targetTime;
    }

    network.applyOutputGain (left, right, n);
}

} // namespace vqxfrm
