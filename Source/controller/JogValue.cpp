#include "JogValue.h"

#include "DeviceManager.h"

namespace djplay
{

JogValue::JogValue (int deck, bool search, int counts)
    : DeviceComponent (deck, search ? "@JogDiffCount" : "@JogCount", true),
      valueName (search ? "@JogDiffValue" : "@JogValue"), countsPerRotation (counts)
{
}

void JogValue::differenceEvent (DeviceComponent& sender, int count)
{
    if (&sender != this || countsPerRotation <= 0)
        return;
    DeviceManager::getInstance().deliverFloat (getDeviceNumber(), valueName, (double) count / countsPerRotation);
}

} // namespace djplay
