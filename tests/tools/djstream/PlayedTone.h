#pragma once

#include "support/ToneMeasure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace djstreamtest
{

// What `djstream play` wrote of a 440 Hz tone: `seconds` of 44.1 kHz audio
// in which every quarter second after the first carries the tone at one
// level, so no block fell silent while the bytes were arriving.
inline void expectASteadyTone (const juce::File& wav, int seconds)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, seconds * 44100);
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    constexpr int kWindow = 11025; // 110 periods of 440 Hz
    std::vector<double> levels;
    for (int start = kWindow; start + kWindow <= audio.getNumSamples(); start += kWindow)
        levels.push_back (testkit::toneAmplitude (audio.getReadPointer (0) + start, kWindow, 440.0, 44100.0));
    ASSERT_FALSE (levels.empty());
    const auto [low, high] = std::minmax_element (levels.begin(), levels.end());
    EXPECT_GT (*low, 0.05);
    EXPECT_LT (*high / *low, 1.05);
}

} // namespace djstreamtest
