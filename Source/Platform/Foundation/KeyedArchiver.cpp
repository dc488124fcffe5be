/*
 * Collects values by key in memory and writes them out as one JSON object, which the unarchiver
 * parses once and then answers from. Text that does not parse to an object leaves its archive
 * void, so lookups fall through to their defaults: 0, false, a void var or a null image.
 */
#include "KeyedArchiver.h"

namespace platform
{

void KeyedArchiver::encodeInteger (juce::int64 value, const juce::String& key)
{
    values.set (key, value);
}

void KeyedArchiver::encodeBool (bool value, const juce::String& key)
{
    values.set (key, value);
}

void KeyedArchiver::encodeObject (const juce::var& value, const juce::String& key)
{
    // Removing the key also drops a value encoded earlier under it, so the last call decides.
    if (value.isVoid() || value.isUndefined())
        values.remove (key);
    else
        values.set (key, value);
}

void KeyedArchiver::encodeImage (const juce::Image& image, const juce::String& key)
{
    if (! image.isValid())
    {
        values.remove (key);
        return;
    }
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    // MemoryBlock's text form starts with the byte count and is JUCE's own; decodeImage() must
    // read it with the matching fromBase64Encoding().
    values.set (key, png.getMemoryBlock().toBase64Encoding());
}

juce::String KeyedArchiver::archivedText() const
{
    // The var made below takes a counted reference and frees the object.
    auto* object = new juce::DynamicObject();
    for (const auto& value : values)
        object->setProperty (value.name, value.value);
    return juce::JSON::toString (juce::var (object), true);
}

KeyedUnarchiver::KeyedUnarchiver (const juce::String& archivedText)
{
    const auto parsed = juce::JSON::parse (archivedText);
    if (parsed.isObject())
        archive = parsed;
}

bool KeyedUnarchiver::containsValue (const juce::String& key) const
{
    const auto* object = archive.getDynamicObject();
    return object != nullptr && object->hasProperty (key);
}

juce::int64 KeyedUnarchiver::decodeInteger (const juce::String& key) const
{
    return (juce::int64) archive.getProperty (key, 0);
}

bool KeyedUnarchiver::decodeBool (const juce::String& key) const
{
    return (bool) archive.getProperty (key, false);
}

juce::var KeyedUnarchiver::decodeObject (const juce::String& key) const
{
    return containsValue (key) ? archive.getProperty (key, {}) : juce::var();
}

juce::Image KeyedUnarchiver::decodeImage (const juce::String& key) const
{
    if (! containsValue (key))
        return {};
    juce::MemoryBlock png;
    if (! png.fromBase64Encoding (archive.getProperty (key, {}).toString()))
        return {};
    return juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
}

} // namespace platform
