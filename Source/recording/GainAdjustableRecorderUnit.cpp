/*
 * Chains three owned units behind one processor interface and prepares them as a group. The
 * constructor builds the meter before the recorder, which is given a level meter from it, and
 * prepares the whole chain itself, so processBlock can follow construction directly.
 */
#include "GainAdjustableRecorderUnit.h"

namespace vqxfrm
{

GainAdjustableRecorderUnit::GainAdjustableRecorderUnit (double sampleRate, int blockSize)
    : gainAdjuster (new GainAdjusterUnit()),
      levelMeter (new LevelMeterSourceUnit (new PeakDetectorUnit (2), true))
{
    const int judgeMeter = levelMeter->addLevelMeter ({ 0, 1 });
    recorder = new AudioRecorderUnit (levelMeter->getLevelMeter (judgeMeter));
    gainAdjuster->setGain (1.0f);
    setPlayConfigDetails (2, 2, sampleRate, blockSize);
    prepareToPlay (sampleRate, blockSize);
}

GainAdjustableRecorderUnit::~GainAdjustableRecorderUnit()
{
    // The recorder goes first because it was given a meter that came from levelMeter.
    delete recorder;
    delete levelMeter;
    delete gainAdjuster;
}

void GainAdjustableRecorderUnit::prepareToPlay (double sampleRate, int blockSize)
{
    // A size of 0 becomes 512 and a rate of 0 becomes 44100 before the units see them.
    if (blockSize < 1)
        blockSize = 512;
    if (sampleRate <= 0.0)
        sampleRate = 44100.0;
    gainAdjuster->prepareToPlay (sampleRate, blockSize);
    levelMeter->getDetector()->prepareToPlay (sampleRate, blockSize);
    recorder->prepareToPlay (sampleRate, blockSize);
}

void GainAdjustableRecorderUnit::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    gainAdjuster->processBlock (buffer, midi);
    levelMeter->getDetector()->processBlock (buffer, midi);
    recorder->processBlock (buffer, midi);
}

} // namespace vqxfrm
