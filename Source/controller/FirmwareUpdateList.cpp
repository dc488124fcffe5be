/*
 * Turns the text of the update list into entries looked up by model key. parse() validates the
 * encoding and the first line, then splits each later line at its commas and files it under the
 * key that createKey() derives from the name field. Lines it cannot use are skipped without
 * failing the list, and the lookups answer an unknown key with an empty string or 0.
 */
#include "FirmwareUpdateList.h"

#include <climits>

namespace djplay
{

namespace
{
// Splits at every line break (LF, CR, CR LF and the other Unicode line
// terminators); a last line without a break counts.
juce::StringArray splitLines (const juce::String& text)
{
    juce::StringArray lines;
    juce::String current;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '\r' || c == '\n' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029)
        {
            // CR LF is taken as one break; otherwise each such line would be followed by an empty
            // one.
            if (c == '\r' && *p == '\n')
                ++p;
            lines.add (current);
            current.clear();
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }
    // Text that ends in a break adds no empty last line, while empty lines in between are kept.
    if (current.isNotEmpty())
        lines.add (current);
    return lines;
}

juce::StringArray splitAt (const juce::String& line, juce::juce_wchar separator)
{
    // Empty parts are kept, so n separators give n + 1 parts: "a,,b" yields three. parse() relies
    // on this when it counts fields.
    juce::StringArray parts;
    int from = 0;
    for (;;)
    {
        const int at = line.indexOfChar (from, separator);
        if (at < 0)
            break;
        parts.add (line.substring (from, at));
        from = at + 1;
    }
    parts.add (line.substring (from));
    return parts;
}
} // namespace

juce::String FirmwareUpdateList::createKey (const juce::String& name)
{
    // The name only has to contain the text, in any case. The order decides when both texts occur:
    // the first match wins.
    if (name.containsIgnoreCase ("KZT-Tiko4"))
        return "KZT-Tiko4";
    if (name.containsIgnoreCase ("TX481"))
        return "KZT-410";
    return {};
}

int FirmwareUpdateList::parseVersion (const juce::String& field)
{
    // Reading stops at the first character that is not a digit: " 123x" gives 123, "1.23" gives 1,
    // and a field without digits gives 0.
    auto p = field.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = p.getAndAdvance() == '-';
    long long value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Capping at every digit keeps a long run from overflowing. The cap is one above INT_MAX
        // so that INT_MIN can still be reached after negation.
        value = std::min<long long> (value * 10 + (p.getAndAdvance() - '0'), 1LL + INT_MAX);
    }
    if (negative)
        value = -value;
    return static_cast<int> (juce::jlimit<long long> (INT_MIN, INT_MAX, value));
}

bool FirmwareUpdateList::parse (const juce::MemoryBlock& data)
{
    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data.getData()),
                                                 static_cast<int> (data.getSize())))
        return false;
    const auto lines = splitLines (juce::String::fromUTF8 (static_cast<const char*> (data.getData()),
                                                           static_cast<int> (data.getSize())));
    // The first line must hold exactly one colon and is not read further. A list with no second
    // line is refused as well.
    if (lines.size() < 2 || splitAt (lines[0], ':').size() != 2)
        return false;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto fields = splitAt (lines[i], ',');
        // The count must match exactly, so a line with an additional comma, even inside the
        // address, is passed over.
        if (fields.size() != 3)
            continue;
        const auto key = createKey (fields[0]);
        // The fields come as name, version, address. A later line with the same key replaces the
        // earlier one.
        if (key.isNotEmpty())
            entries[key] = { fields[0], fields[2], parseVersion (fields[1]) };
    }
    return true;
}

juce::String FirmwareUpdateList::downloadUrl (const juce::String& key) const
{
    const auto found = entries.find (key);
    return found == entries.end() ? juce::String() : found->second.url;
}

int FirmwareUpdateList::latestVersion (const juce::String& key) const
{
    const auto found = entries.find (key);
    // A listed version without digits also reads as 0, so this value alone does not show that the
    // key is missing.
    return found == entries.end() ? 0 : found->second.latestVersion;
}

} // namespace djplay
