#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace deck
{

class JogMainViewController;

// The transition effect chooser's side that other screens use: the eleven
// transition effects by number, and the change of the chosen effect from
// outside the chooser (automix's random choice). A change shows the
// effect's name on the centre panel's transition button and selects the
// effect in the engine's transition driver. It stores nothing: only a
// choice on the chooser itself is kept for the next start.
//
// Threads: the main thread only.
class TransitionFxViewController
{
public:
    static constexpr int kCount = 11;
    // The effect names; the index is the effect's number everywhere (the
    // engine's selection, automix's choice).
    static const std::array<const char*, kCount>& names();
    // The number of a name; -1 for a name not in the table.
    static int indexOf (const juce::String& name);

    // Applies effect `index` on the screen's centre panel and in the engine.
    // A negative index counts as 0; an index past the table changes
    // nothing (it names no effect).
    static void chgEffect (JogMainViewController& screen, int index);
    // The entry for other screens: chgEffect unchanged.
    static void chgEffectFromOther (JogMainViewController& screen, int index) { chgEffect (screen, index); }
};

} // namespace deck
