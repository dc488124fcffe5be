/*
 * Supplies computed tracks where a decoder would otherwise read audio files. A frame function
 * gives the signal, GeneratedReader limits it to a length and serves it in blocks, and
 * GeneratedTracks keeps such tracks in a process-wide table behind the audio reader factory. A
 * test can construct a reader directly, or add a track and open it by the returned location. The
 * signal helpers compute each frame from its index, so blocks can be read in any order.
 */
#pragma once

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/AudioSource/reader/IIndividualReaderFactory.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace wavetest
{

// Frame i of a generated track (stereo).
using FrameFunction = std::function<vqxfrm::Float2 (std::int64_t frame)>;

// A decoder over a generated stereo signal at any rate and length, as the
// audio reader factory would hand out for a file: frames outside the track
// read as silence.
class GeneratedReader : public vqxfrm::AbstractReader
{
public:
    GeneratedReader (int rate, std::uint32_t frames, FrameFunction frame)
        : sampleRate (rate), length (frames), frameAt (std::move (frame))
    {
    }

    bool open (const juce::String&) override { return true; }
    void close() override {}
    void read (std::int64_t first, vqxfrm::Float2* destination, std::int32_t count) override
    {
        for (std::int32_t i = 0; i < count; ++i)
        {
            const auto f = first + i;
            // The frame function is called only for frames inside the track. With a length of 100,
            // reading 4 frames from 98 gives frames 98 and 99, then two silent ones.
            destination[i] = f < 0 || f >= (std::int64_t) length ? vqxfrm::Float2 {} : frameAt (f);
        }
    }
    bool isReadable (std::int64_t, std::int32_t) override { return true; }
    std::int32_t getBufferingPercent() override { return 100; }
    bool analyze() override { return true; }
    std::uint32_t getLength() override { return length; }
    std::int32_t getSamplingRate() override { return sampleRate; }
    std::int32_t getFileSamplingRate() override { return sampleRate; }
    std::uint16_t getBitsPerSample() override { return 32; }
    // Two channels of 32 bits make 64 bits a frame, so 44.1 kHz reports 2,822,400 bits per second.
    std::int32_t getBitRate() override { return sampleRate * 64; }
    std::uint16_t getNumChannels() override { return 2; }
    void setFileReadCallback (vqxfrm::FileReadCallback*) override {}

private:
    int sampleRate;
    std::uint32_t length;
    FrameFunction frameAt;
};

// Generated tracks by location ("name.gentrack"), for the reader factory.
class GeneratedTracks : public vqxfrm::IIndividualReaderFactory
{
public:
    // The default is an empty track, which never calls its frame function. Once frames is above 0,
    // frame must be set, since calling an empty std::function throws.
    struct Track
    {
        int rate = 44100;
        std::uint32_t frames = 0;
        FrameFunction frame;
    };

    // Registers the factory with the process-wide reader factory (once) and
    // adds (or replaces) a track; returns its location.
    static juce::String add (const juce::String& name, Track track)
    {
        // Initialising a function-local static runs the lambda once, even if several threads make
        // the first call together. The registered object has no state of its own, because the
        // table is static.
        static const bool registered = [] {
            vqxfrm::AudioReaderFactory::getInstance().addFactory (new GeneratedTracks());
            return true;
        }();
        juce::ignoreUnused (registered);
        const std::lock_guard<std::mutex> held (tableLock());
        table()[name + ".gentrack"] = std::move (track);
        return name + ".gentrack";
    }

    vqxfrm::AbstractReader* createReader (const juce::String& location) override
    {
        const std::lock_guard<std::mutex> held (tableLock());
        const auto found = table().find (location);
        // Only the full location matches, suffix included; anything else gets a null reader.
        if (found == table().end())
            return nullptr;
        // The reader takes its own copy of the track while the lock is held, so replacing the
        // track later affects only readers created afterwards.
        return new GeneratedReader (found->second.rate, found->second.frames, found->second.frame);
    }

private:
    static std::map<juce::String, Track>& table()
    {
        static std::map<juce::String, Track> tracks;
        return tracks;
    }
    static std::mutex& tableLock()
    {
        static std::mutex lock;
        return lock;
    }
};

// Mono test signals as stereo frames.
inline FrameFunction sineFrames (double frequency, int rate, double amplitude)
{
    // Captures by value, since the returned function outlives this call's parameters.
    return [=] (std::int64_t i) {
        const auto v = (float) (amplitude * std::sin (2.0 * M_PI * frequency * (double) i / rate));
        return vqxfrm::Float2 { v, v };
    };
}

inline FrameFunction squareFrames (double frequency, int rate, float amplitude)
{
    return [=] (std::int64_t i) {
        // The phase runs from 0 to 1 within each period, and the first half is positive. At 50 Hz
        // and 44.1 kHz frames 0 to 440 are +amplitude, and frame 441, at phase 0.5, starts the
        // negative half.
        const double phase = std::fmod (frequency * (double) i / rate, 1.0);
        const float v = phase < 0.5 ? amplitude : -amplitude;
        return vqxfrm::Float2 { v, v };
    };
}

inline FrameFunction silentFrames()
{
    return [] (std::int64_t) { return vqxfrm::Float2 {}; };
}

} // namespace wavetest
