#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vqxfrm
{

class IPreparedDataListener;

// The question for one track's prepared data, handed to a prepared-data
// manager (which keeps it once it accepted it).
struct PreparedDataRequest : public ExistenceConfirmable
{
    AudioID track;
    juce::String location;
    IPreparedDataListener* listener = nullptr; // not owned
    std::int32_t requestId = -1;
};

} // namespace vqxfrm
