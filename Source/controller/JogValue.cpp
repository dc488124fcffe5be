/*
 * Divides a summed count by the counts per rotation and raises the quotient: 105 counts at 420
 * give 0.25.
 */
#include "JogValue.h"

namespace djplay
{

JogValue::JogValue (int deck, bool search, int counts)
    : DeviceComponent (deck, search ? "@JogDiffCount" : "@JogCount", true),
      value (deck, search ? "@JogDiffValue" : "@JogValue", true), countsPerRotation (counts)
{
}

void JogValue::eventCount (DeviceObject& source, int count)
{
    // A zero or negative divisor raises nothing.
    if (&source != this || countsPerRotation <= 0)
        return;
    value.eventDouble (value, (double) count / countsPerRotation);
}

} // namespace djplay
