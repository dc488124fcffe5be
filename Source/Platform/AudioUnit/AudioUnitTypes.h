#pragma once

// Stream descriptions, linear-PCM flags and the status type are shared with
// the codec layer.
#include "Source/Platform/AudioCodec/AudioCodecTypes.h"

#include <cstdint>

namespace platform
{

// Status codes of the output-unit calls (kAudioNoError is success).
inline constexpr AudioStatus kAudio_ParamError = -50;
inline constexpr AudioStatus kAudioUnitErr_InvalidPropertyValue = -10851;
inline constexpr AudioStatus kAudioUnitErr_InvalidElement = -10877;
inline constexpr AudioStatus kAudioUnitErr_Uninitialized = -10867;
inline constexpr AudioStatus kAudioUnitErr_CannotDoInCurrentContext = -10863;
inline constexpr AudioStatus kAudioUnitErr_FormatNotSupported = -10868;

constexpr std::uint32_t fourCC (const char (&text)[5]) noexcept
{
    return (std::uint32_t (std::uint8_t (text[0])) << 24) | (std::uint32_t (std::uint8_t (text[1])) << 16)
         | (std::uint32_t (std::uint8_t (text[2])) << 8) | std::uint32_t (std::uint8_t (text[3]));
}

enum class AudioUnitScope
{
    global,
    input,
    output
};

// Channel layout tags (the layout is set as a tag alone).
inline constexpr std::uint32_t kAudioChannelLayoutTag_Stereo = (101u << 16) | 2u;

struct AudioBuffer
{
    std::uint32_t numberChannels = 0;
    std::uint32_t dataByteSize = 0;
    void* data = nullptr;
};

struct AudioBufferList
{
    std::uint32_t numberBuffers = 0;
    AudioBuffer buffers[1];
};

struct AudioTimeStamp
{
    double sampleTime = 0.0;   // frames rendered before this block
    std::uint64_t hostTime = 0; // nanoseconds of a monotonic clock
};

using AudioUnitRenderActionFlags = std::uint32_t;

// Called by the unit on its rendering thread for every block; writes
// `numberFrames` frames into `ioData` and returns 0.
using AURenderCallback = AudioStatus (*) (void* refCon, AudioUnitRenderActionFlags* actionFlags,
                                       const AudioTimeStamp* timeStamp, std::uint32_t busNumber,
                                       std::uint32_t numberFrames, AudioBufferList* ioData);

struct AudioComponentDescription
{
    std::uint32_t componentType = 0;
    std::uint32_t componentSubType = 0;
    std::uint32_t componentManufacturer = 0;
    std::uint32_t componentFlags = 0;
    std::uint32_t componentFlagsMask = 0;
};

inline constexpr std::uint32_t kAudioUnitType_Output = fourCC ("auou");
inline constexpr std::uint32_t kAudioUnitSubType_RemoteIO = fourCC ("rioc");
inline constexpr std::uint32_t kAudioUnitManufacturer_Apple = fourCC ("appl");

} // namespace platform
