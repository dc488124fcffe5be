#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace djplay
{

// The maker's firmware update list: a header line with exactly one ":",
// then lines "name,version,address". A line is kept under a model key when
// its name holds "KZT-Tiko4" (key "KZT-Tiko4") or else "TX481" (key
// "KZT-410"), ignoring case; a later line for a model replaces an earlier
// one. The version reads like C's integer conversion (blanks, a sign,
// digits up to the first other character), saturating at the 32-bit range.
//
// Threads: message thread only.
class FirmwareUpdateList
{
public:
    struct Entry
    {
        juce::String deviceName, url;
        int latestVersion = 0;
    };

    // Adds the entries of the text; true when it has at least two lines and
    // a valid header. Text that is not UTF-8 reads as nothing.
    bool parse (const juce::MemoryBlock& data);

    // "KZT-Tiko4", "KZT-410" or empty.
    static juce::String createKey (const juce::String& name);
    static int parseVersion (const juce::String& field);

    juce::String downloadUrl (const juce::String& key) const;
    int latestVersion (const juce::String& key) const;
    void clear() { entries.clear(); }

private:
    std::map<juce::String, Entry> entries;
};

} // namespace djplay
