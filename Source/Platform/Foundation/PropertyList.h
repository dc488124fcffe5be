#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace platform
{

// A date in a property list. Held in a juce::var as its object, so a
// dictionary read from a file keeps its dates as dates.
class PropertyListDate : public juce::ReferenceCountedObject
{
public:
    explicit PropertyListDate (juce::Time when) : time (when) {}
    const juce::Time time;
};

// Property lists in their XML form ("<plist version="1.0">"), held as
// juce::var values: a dictionary is a juce::DynamicObject (its keys in file
// order), an array a juce::Array, <integer> an int64, <real> a double,
// <true/>/<false/> a bool, <string> a string, <data> a juce::MemoryBlock and
// <date> a PropertyListDate (UTC, "2026-12-16T09:00:00Z").
//
// Threads: any thread except the audio thread (allocates; the file calls do
// blocking I/O).
struct PropertyList
{
    // Nothing for text that is not a property list.
    static std::optional<juce::var> parse (const juce::String& xml);
    // Nothing for a missing or unreadable file.
    static std::optional<juce::var> read (const juce::File& file);

    // Nothing when the value holds something a property list cannot (a void
    // value, a function, an object of another kind).
    static std::optional<juce::String> toXml (const juce::var& value);
    // Replaces the file atomically (AtomicFileWriter); false when the value
    // cannot be written or the file was left as it was.
    static bool write (const juce::File& file, const juce::var& value);

    static juce::var date (juce::Time when);
    // Nothing for a value that is not a date.
    static std::optional<juce::Time> dateOf (const juce::var& value);
};

} // namespace platform
