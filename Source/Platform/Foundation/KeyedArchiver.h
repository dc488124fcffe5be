#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace platform
{

// Keyed archiving of a record's values: integers, booleans, objects (texts
// and numbers as juce::var) and images, each under a key. The archive is a
// JSON text (images as base-64 PNG), so a record kept in the user defaults
// reads the same on every machine. A value left unset (a void var, a null
// image) is not stored, and reads back as unset.
//
// Threads: plain values; one thread at a time.
class KeyedArchiver
{
public:
    void encodeInteger (juce::int64 value, const juce::String& key);
    void encodeBool (bool value, const juce::String& key);
    void encodeObject (const juce::var& value, const juce::String& key);
    void encodeImage (const juce::Image& image, const juce::String& key);

    // The archive so far.
    juce::String archivedText() const;

private:
    juce::NamedValueSet values;
};

class KeyedUnarchiver
{
public:
    // An archive that is not one reads as empty.
    explicit KeyedUnarchiver (const juce::String& archivedText);

    bool containsValue (const juce::String& key) const;
    juce::int64 decodeInteger (const juce::String& key) const;
    bool decodeBool (const juce::String& key) const;
    // A void var when the key holds nothing.
    juce::var decodeObject (const juce::String& key) const;
    juce::Image decodeImage (const juce::String& key) const;

private:
    juce::var archive;
};

} // namespace platform
