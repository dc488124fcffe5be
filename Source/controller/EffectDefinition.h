#pragma once

#include <juce_core/juce_core.h>

namespace djplay
{

// One pad effect as the controller definitions describe it, by its number:
// its group (0 beat effects, 1 the effects of one value, 2 the slip loop,
// 3 the release effects), whether it sets its level, and its presets
// p1 to p7 (-1: none). The effect component copies a record into a pad and
// fills the copy's `values` by its own rule; the table's lists stay empty.
struct EffectDefinition
{
    int group;
    int number; // the record's position
    int flag;   // 0 or 1
    juce::Array<int> values;
    int p1, p2, p3, p4, p5, p6, p7;
};

constexpr int kNumEffectDefinitions = 32;

// The 32 records, effect numbers 0 to 31 in order. Built during static
// initialisation, never changed.
extern const EffectDefinition effectDefinitions[kNumEffectDefinitions];

} // namespace djplay
