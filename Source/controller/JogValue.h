#pragma once

#include "DeviceComponent.h"
#include "DeviceUnit2.h"

namespace djplay
{

// Relays a deck's summed jog counts ("@JogCount", or "@JogDiffCount" for the
// search wheel) to the screens as fractions of a platter turn ("@JogValue",
// "@JogDiffValue", raised by a unit that delivers on the message thread):
// one value per delivery of the connector's summed counts.
//
// Threads: made, destroyed and told on the message thread.
class JogValue : public DeviceComponent
{
public:
    static constexpr int kCountsPerRotation = 420;

    JogValue (int deck, bool search, int countsPerRotation = kCountsPerRotation);

    void eventCount (DeviceObject& source, int count) override;

private:
    DeviceUnit2 value;
    const int countsPerRotation;
};

} // namespace djplay
