#pragma once

#include <juce_core/juce_core.h>

namespace tutorial
{

// One copy of every setting a tutorial run changes ("Quantize Size", deck
// 1's pad-effect slots "DECK1_FX_PAD" and colour effect "DECK1_XY_CFX",
// the split output "Audio Split", the deck layouts "STANDALONE_DISPLAY_MODE"
// and "FENNICK_DISPLAY_MODE"),
// kept in the user defaults under "TUTORIAL_SETTINGS_SNAPSHOT" while a run
// lasts, so that a run the process did not live to end is put right at the
// next start.
//
// Threads: the main thread only.
struct TutorialSettingsSnapshot
{
    static constexpr const char* kStoreKey = "TUTORIAL_SETTINGS_SNAPSHOT";
    static constexpr const char* kQuantizeKey = "Quantize Size";
    static const juce::StringArray& keys();

    // A run starts: a snapshot left by an earlier run is restored first, then
    // the current values are saved (a missing value as missing) and written
    // through to the file.
    static void take();
    // The run ends: every saved value goes back (a missing one is removed),
    // each setting that changed is announced, the snapshot is dropped. False when
    // none was held.
    static bool restore();
    static bool isHeld();
};

} // namespace tutorial
