#pragma once

#include "ModelMap.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace djplay
{

// Whether a controller's normalised name is the model name, or ends in a
// blank and the model name ("BRENMAR KZT-410" is a "KZT-410"; "KZT-4100"
// and "XKZT-410" are not).
bool isDeviceOfModel (const juce::String& deviceName, const juce::String& model);

// What a controller connection needs of its model beyond the mapping file,
// read from the models' fact table (ModelMap::factsFor) without building a
// map: the greeting and keep-alive messages and the pacing of its output.
// Models are picked by the whole normalised name, ignoring case.
struct ControllerModel
{
    enum class Kind { plain, kzt410, kztTiko4, kztTiko3 };

    Kind kind = Kind::plain;
    std::vector<std::uint8_t> keepAlive; // "@Activate", empty when none
    std::vector<std::uint8_t> dump;      // "@Dump", empty when none
    // Sent only once the controller has been announced, not at opening.
    bool holdsDumpBack = false;
    bool skipQueueAfterKeepAlive = false;
    int keepAlivePeriodMs = 200;
    int maxSysexPacketSize = 0; // 0: the output's default

    static ControllerModel forDevice (const juce::String& deviceName);
    // The class of map the model's controller is read into.
    const char* mapClassName() const noexcept;
};

} // namespace djplay
