/*
 * Converts between property list XML and trees of juce::var. Reading passes the file's text
 * through juce::parseXML to valueOf, which recurses into dict and array elements; writing builds
 * the elements with elementOf and hands the finished text to AtomicFileWriter. A failure at any
 * depth fails the whole conversion, as valueOf passes nullopt up and elementOf a null pointer, so
 * a partial list is neither returned nor written. Dates travel inside a var as a PropertyListDate
 * object.
 */
#include "PropertyList.h"

#include "AtomicFileWriter.h"

#include <ctime>

namespace platform
{

namespace
{
constexpr const char* kDateFormat = "%Y-%m-%dT%H:%M:%SZ";

std::optional<juce::Time> parseDate (const juce::String& text)
{
    // "YYYY-MM-DDTHH:MM:SSZ", always UTC.
    const auto t = text.trim();
    // The length is tested first, so the positions looked at afterwards, up to 19, exist.
    if (t.length() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != 'Z')
        return std::nullopt;
    const auto field = [&t] (int start, int length) { return t.substring (start, start + length).getIntValue(); };
    std::tm parts {};
    // std::tm counts years from 1900 and months from 0: "2026-12-16" gives tm_year 126, tm_mon 11
    // and tm_mday 16.
    parts.tm_year = field (0, 4) - 1900;
    parts.tm_mon = field (5, 2) - 1;
    parts.tm_mday = field (8, 2);
    parts.tm_hour = field (11, 2);
    parts.tm_min = field (14, 2);
    parts.tm_sec = field (17, 2);
    // Takes the fields as UTC; mktime would apply the machine's time zone and shift the date.
    const auto seconds = timegm (&parts);
    if (seconds == (time_t) -1)
        return std::nullopt;
    // juce::Time counts milliseconds, timegm seconds.
    return juce::Time ((juce::int64) seconds * 1000);
}

juce::String formatDate (juce::Time when)
{
    // The format has no place for a fraction, so it is dropped: 1500 ms is written as second 1 and
    // reads back as 1000 ms.
    const auto seconds = (time_t) (when.toMilliseconds() / 1000);
    std::tm parts {};
    // Fills the caller's own struct, where gmtime would use a buffer shared between threads.
    gmtime_r (&seconds, &parts);
    char text[32] {};
    std::strftime (text, sizeof (text), kDateFormat, &parts);
    return text;
}

// Returns nullopt for an unknown tag or malformed content, which keeps a failure apart from a
// value that is merely empty or false.
std::optional<juce::var> valueOf (const juce::XmlElement& element)
{
    const auto tag = element.getTagName();
    if (tag == "dict")
    {
        juce::DynamicObject::Ptr dictionary (new juce::DynamicObject());
        // Keys and values are alternating siblings, so each turn consumes two elements.
        for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        {
            if (! child->hasTagName ("key"))
                return std::nullopt;
            const auto key = child->getAllSubText();
            auto* valueElement = child->getNextElement();
            // Refuses an empty key, and a last key with no value after it.
            if (key.isEmpty() || valueElement == nullptr)
                return std::nullopt;
            auto value = valueOf (*valueElement);
            if (! value)
                return std::nullopt;
            // A key that occurs twice keeps its later value.
            dictionary->setProperty (key, *value);
            // Steps onto the value; the loop's own step then moves to the next key.
            child = valueElement;
        }
        return juce::var (dictionary.get());
    }
    if (tag == "array")
    {
        juce::Array<juce::var> items;
        for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        {
            auto value = valueOf (*child);
            if (! value)
                return std::nullopt;
            items.add (*value);
        }
        return juce::var (items);
    }
    // Only leaf elements remain here. A string keeps its text untrimmed, while numbers and dates
    // ignore the space around them.
    const auto text = element.getAllSubText();
    if (tag == "string")
        return juce::var (text);
    if (tag == "integer")
        return juce::var (text.trim().getLargeIntValue());
    if (tag == "real")
        return juce::var (text.trim().getDoubleValue());
    if (tag == "true")
        return juce::var (true);
    if (tag == "false")
        return juce::var (false);
    if (tag == "date")
    {
        if (const auto when = parseDate (text))
            return PropertyList::date (*when);
        return std::nullopt;
    }
    if (tag == "data")
    {
        juce::MemoryOutputStream bytes;
        // Base64 in a property list may be wrapped over several indented lines, so the whitespace
        // is taken out before decoding.
        if (! juce::Base64::convertFromBase64 (bytes, text.removeCharacters (" \t\r\n")))
            return std::nullopt;
        return juce::var (bytes.getMemoryBlock());
    }
    return std::nullopt;
}

// Returns null when the value, or anything nested in it, has no property list form.
std::unique_ptr<juce::XmlElement> elementOf (const juce::var& value)
{
    auto leaf = [] (const char* tag, const juce::String& text)
    {
        auto element = std::make_unique<juce::XmlElement> (tag);
        // Empty text adds no child; valueOf reads the resulting empty element back as an empty
        // string.
        if (text.isNotEmpty())
            element->addTextElement (text);
        return element;
    };
    if (value.isBool())
        return std::make_unique<juce::XmlElement> (static_cast<bool> (value) ? "true" : "false");
    // Both widths share one tag, so a 32-bit int comes back from a file as an int64.
    if (value.isInt() || value.isInt64())
        return leaf ("integer", juce::String ((juce::int64) value));
    if (value.isDouble())
        return leaf ("real", juce::String ((double) value, 17));
    if (value.isString())
        return leaf ("string", value.toString());
    if (value.isBinaryData())
        return leaf ("data", juce::Base64::toBase64 (value.getBinaryData()->getData(), value.getBinaryData()->getSize()));
    // A date is held as an object, so its class identifies it rather than the var's own type.
    if (const auto when = PropertyList::dateOf (value))
        return leaf ("date", formatDate (*when));
    if (const auto* items = value.getArray())
    {
        auto element = std::make_unique<juce::XmlElement> ("array");
        for (const auto& item : *items)
        {
            auto child = elementOf (item);
            if (child == nullptr)
                return nullptr;
            // The parent takes ownership, hence the release. If a later item fails, the parent's
            // unique_ptr frees the children added so far.
            element->addChildElement (child.release());
        }
        return element;
    }
    if (auto* dictionary = value.getDynamicObject())
    {
        auto element = std::make_unique<juce::XmlElement> ("dict");
        for (const auto& entry : dictionary->getProperties())
        {
            auto child = elementOf (entry.value);
            if (child == nullptr)
                return nullptr;
            // The key is added only after its value has converted, and directly before it, the
            // order valueOf expects.
            element->addChildElement (leaf ("key", entry.name.toString()).release());
            element->addChildElement (child.release());
        }
        return element;
    }
    return nullptr;
}
} // namespace

std::optional<juce::var> PropertyList::parse (const juce::String& xml)
{
    const auto root = juce::parseXML (xml);
    // A plist holds exactly one top-level value: an empty one, or one with two values side by
    // side, is refused.
    if (root == nullptr || ! root->hasTagName ("plist") || root->getNumChildElements() != 1)
        return std::nullopt;
    return valueOf (*root->getFirstChildElement());
}

std::optional<juce::var> PropertyList::read (const juce::File& file)
{
    if (! file.existsAsFile())
        return std::nullopt;
    return parse (file.loadFileAsString());
}

std::optional<juce::String> PropertyList::toXml (const juce::var& value)
{
    auto content = elementOf (value);
    if (content == nullptr)
        return std::nullopt;
    juce::XmlElement root ("plist");
    root.setAttribute ("version", "1.0");
    root.addChildElement (content.release());
    juce::XmlElement::TextFormat format;
    format.customHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    return root.toString (format);
}

bool PropertyList::write (const juce::File& file, const juce::var& value)
{
    const auto xml = toXml (value);
    if (! xml)
        return false;
    // Named so that the bytes outlive the write call; size() then counts UTF-8 bytes, not
    // characters.
    const auto bytes = xml->toStdString();
    return AtomicFileWriter::write (file, bytes.data(), bytes.size());
}

juce::var PropertyList::date (juce::Time when)
{
    return juce::var (new PropertyListDate (when));
}

std::optional<juce::Time> PropertyList::dateOf (const juce::var& value)
{
    // For a value that holds no object getObject gives null, and the cast of null is null, so
    // strings and numbers fall through to nullopt.
    if (auto* made = dynamic_cast<PropertyListDate*> (value.getObject()))
        return made->time;
    return std::nullopt;
}

} // namespace platform
