#pragma once

#include <juce_core/juce_core.h>

namespace vqxfrm
{

// The engine names thread priorities on a 0..10 scale; JUCE 7 has four
// priority classes. This is the one place that maps the one to the other.
inline juce::Thread::Priority threadPriorityFromLevel (int level) noexcept
{
    if (level >= 9)
        return juce::Thread::Priority::highest;
    if (level >= 6)
        return juce::Thread::Priority::high;
    if (level >= 3)
        return juce::Thread::Priority::normal;
    return juce::Thread::Priority::low;
}

} // namespace vqxfrm
