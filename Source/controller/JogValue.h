#pragma once

#include "DeviceComponent.h"

namespace djplay
{

// Relays a deck's summed jog counts ("@JogCount", or "@JogDiffCount" for the
// search wheel) to the screens as fractions of a platter turn ("@JogValue",
// "@JogDiffValue"): one value per delivery of the registry's summed counts.
//
// Threads: made, destroyed and told on the message thread.
class JogValue : public DeviceComponent
{
public:
    static constexpr int kCountsPerRotation = 420;

    JogValue (int deck, bool search, int countsPerRotation = kCountsPerRotation);

    void differenceEvent (DeviceComponent& sender, int count) override;

private:
    const juce::String valueName;
    const int countsPerRotation;
};

} // namespace djplay
