#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace shell
{

// The screens' texts: every key the screens show, read once from the
// localisation table in the language of the start (a later change of
// language shows at the next start) and never changed afterwards. A key the
// table has no text for shows the key itself.
//
// Threads: any thread; the texts are filled once on first use (under a
// one-time guard) and only read afterwards.
class Texts
{
public:
    // The text of a key. A key outside the loaded list is looked up in the
    // localisation table as it stands.
    static juce::String get (const juce::String& key);

    // The keys in loading order. Six of them are loaded a second time into a
    // second variable (listed by twiceLoadedKeys), which holds the same text.
    static const std::vector<juce::String>& keys();
    static const std::vector<juce::String>& twiceLoadedKeys();

    // The text held by the second variable of a twice-loaded key (empty for
    // any other key).
    static juce::String secondCopy (const juce::String& key);
};

} // namespace shell
