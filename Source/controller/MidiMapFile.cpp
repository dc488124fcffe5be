// Reading mapping files into the map: every line is classified, rows become
// element rows, and every line skipped or altered is reported.

#include "MidiFilterManager.h"
#include "MidiMap.h"

#include <climits>
#include <string>
#include <vector>

namespace djplay
{

namespace
{
// Turns the bytes of a mapping file into stored elements. readMappingFile decodes the whole file,
// cuts it into lines and follows the @file headers through currentVersion; a row under a version 1
// header goes to applyRow, which fills one MidiMapRow with what the line's elements share and
// stores a copy per deck, first for the input side, then for the output side. A faulty line or
// cell is passed to report and reading goes on. The built-in file has to be read before the
// user's, since a user row first removes what holds its key.
constexpr int kColumns = 15;
// Each side takes five cells, the base key and then decks 1 to 4: input 3 with its decks in 4 to
// 7, output 8 with its decks in 9 to 12. Comment is 14.
enum Column { name, function, type, input, inputDeck1, output = 8, outputDeck1, option = 13, comment };

// Commas always separate, as there is no quoting. Empty fields are kept, so "a,,b" gives three and
// an empty line one; fields[0] therefore exists for every line.
juce::StringArray splitFields (const juce::String& line)
{
    juce::StringArray fields;
    auto start = line.getCharPointer();
    for (auto p = start;; ++p)
    {
        if (p.isEmpty() || *p == ',')
        {
            fields.add (juce::String (start, p));
            if (p.isEmpty())
                break;
            start = p + 1;
        }
    }
    return fields;
}

// A decimal number read like atoi (leading blanks, a sign, digits; the rest
// ends it), saturating at the limits of int.
struct Decimal
{
    int value = 0;
    bool digits = false, trailing = false, saturated = false;
    bool clean() const noexcept { return digits && ! trailing && ! saturated; }
};

Decimal readDecimal (const juce::String& text)
{
    Decimal out;
    auto p = text.getCharPointer();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long magnitude = 0;
    while (*p >= '0' && *p <= '9')
    {
        out.digits = true;
        // Held at INT_MAX + 1, that is 2147483648: a long run of digits can't overflow the
        // product, and a positive number too large for int still shows as such in the test below.
        magnitude = std::min<long long> (magnitude * 10 + (*p++ - '0'), (long long) INT_MAX + 1);
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    out.trailing = ! p.isEmpty();
    const long long signedValue = negative ? -magnitude : magnitude;
    out.saturated = signedValue > INT_MAX || signedValue < INT_MIN;
    out.value = (int) std::clamp<long long> (signedValue, INT_MIN, INT_MAX);
    return out;
}

// A key: every hexadecimal digit of the cell in order, the last four kept.
struct HexKey
{
    // Stays 0 for a cell without digits, which deckKeys takes as no base key.
    std::uint16_t key = 0;
    bool stray = false, tooLong = false;
};

HexKey readHex (const juce::String& text)
{
    HexKey out;
    int count = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (*p);
        if (digit < 0)
        {
            // Spaces may group the digits without a report, so "90 0B" reads as 900B; other
            // characters are skipped too but noted.
            out.stray = out.stray || *p != ' ';
            continue;
        }
        out.key = (std::uint16_t) ((out.key << 4) | digit);
        ++count;
    }
    out.tooLong = count > 4;
    return out;
}

// The text of a file's bytes: invalid UTF-8 and NUL bytes (which no text
// can hold) become U+FFFD; the numbers of the lines that held them are
// collected.
juce::String decodeText (const juce::MemoryBlock& bytes, std::vector<int>& badLines)
{
    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
    const auto size = bytes.getSize();
    std::string text;
    text.reserve (size);
    int line = 1;
    for (std::size_t i = 0; i < size;)
    {
        const auto c = data[i];
        // Counts lines by the rule readMappingFile uses, so both report the same numbers: the CR
        // of a CR LF is passed over and its LF counts.
        if (c == '\n' || (c == '\r' && (i + 1 >= size || data[i + 1] != '\n')))
            ++line;
        int length = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        bool valid = length > 0 && c != 0 && i + (std::size_t) length <= size;
        for (int k = 1; valid && k < length; ++k)
            valid = (data[i + (std::size_t) k] & 0xC0) == 0x80;
        if (valid && length > 1
            && ! juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data + i), length))
            valid = false;
        if (! valid)
        {
            // One byte is passed, not the presumed length of the sequence, so an intact character
            // after a broken one survives: the bytes C3 41 become U+FFFD and "A".
            text += "\xEF\xBF\xBD";
            if (badLines.empty() || badLines.back() != line)
                badLines.push_back (line);
            ++i;
            continue;
        }
        text.append (reinterpret_cast<const char*> (data + i), (std::size_t) length);
        i += (std::size_t) length;
    }
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

juce::String hex4 (int key)
{
    return juce::String::toHexString (key).paddedLeft ('0', 4).toUpperCase();
}
} // namespace

// Words with a fixed code are looked up first; the two after the table depend on the device name,
// so the same file can yield other types for another device. Case in the word doesn't matter.
int MidiMap::typeForWord (const juce::String& word) const
{
    static const std::pair<const char*, int> words[] = {
        { "Button", MidiType::button },
        { "Slider", MidiType::slider },
        { "Knob", MidiType::knob },
        { "KnobSlider", MidiType::knobSlider },
        { "Difference", MidiType::difference },
        { "Rotary", MidiType::rotary },
        { "Value", MidiType::value },
        { "Indicator", MidiType::indicator },
        { "IndicatorHiRes", MidiType::indicatorHiRes },
        { "JogIndicator", MidiType::jogIndicator },
        { "JogIndicatorHiRes", MidiType::jogIndicatorHiRes },
        { "JogRotate", MidiType::jogRotate },
        { "JogTouch", MidiType::jogTouch },
        { "Toggle", MidiType::toggle },
        { "Parameter", MidiType::parameter },
        { "KztPvPad", MidiType::kztPvPad },
        { "KztPtPad", MidiType::kztPtPad },
        { "KztLnPad", MidiType::kztLnPad },
        { "KztLm2Pad", MidiType::kztLm2Pad },
        { "KztLmPad", MidiType::kztLmPad },
    };
    for (const auto& [text, code] : words)
        if (word.equalsIgnoreCase (text))
            return code;
    if (word.equalsIgnoreCase ("KnobSliderHiRes"))
        return deviceName.contains ("BRENMAR KZT-LM2") ? MidiType::knobSliderHiResTrim : MidiType::knobSliderHiRes;
    // The order of these tests decides, and a device matching none gets kztLmPad. Two of the names
    // must match whole, in any case; the others need only occur in the device name, in their exact
    // case.
    if (word.equalsIgnoreCase ("Pad"))
    {
        if (deviceName.equalsIgnoreCase ("KZT-PV"))
            return MidiType::kztPvPad;
        if (deviceName.contains ("KZT-PT"))
            return MidiType::kztPtPad;
        if (deviceName.equalsIgnoreCase ("KZT-LN"))
            return MidiType::kztLnPad;
        if (deviceName.contains ("BRENMAR KZT-LM2"))
            return MidiType::kztLm2Pad;
        return MidiType::kztLmPad;
    }
    return -1;
}

void MidiMap::report (const juce::String& where, const juce::String& reason, bool refused)
{
    lineErrors.push_back ({ where + ": " + reason, refused });
}

// The version starts at 0 for each file, so rows above the first header are refused and a header
// read from an earlier file has no effect. A file that is missing or can't be loaded gives false
// without a line error.
bool MidiMap::readMappingFile (const juce::File& file, bool userLayer)
{
    currentVersion = 0;
    if (! file.existsAsFile())
        return false;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;
    std::vector<int> badLines;
    const auto text = decodeText (bytes, badLines);
    // Reported before the rows are read, so these entries precede the file's other errors whatever
    // their line.
    for (const int line : badLines)
        report (file.getFullPathName() + ":" + juce::String (line), "bytes that are not UTF-8 text read as U+FFFD",
                false);

    int lineNumber = 0;
    auto p = text.getCharPointer();
    while (! p.isEmpty())
    {
        // A line ends at LF, CR LF or a lone CR.
        auto start = p;
        while (! p.isEmpty() && *p != '\n' && *p != '\r')
            ++p;
        const juce::String line (start, p);
        if (*p == '\r')
            ++p;
        if (*p == '\n')
            ++p;
        ++lineNumber;
        const auto where = file.getFullPathName() + ":" + juce::String (lineNumber);

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;
        const auto fields = splitFields (line);
        // A file may hold several headers, each ruling the rows down to the next. One without a
        // version field leaves the current version as it was. The device name in the third field
        // isn't compared.
        if (fields[0].equalsIgnoreCase ("@file"))
        {
            if (fields.size() < 2)
            {
                report (where, "header without a format version", true);
                continue;
            }
            const auto version = readDecimal (fields[1]);
            currentVersion = version.value;
            if (currentVersion != 1)
                report (where, "format version " + fields[1].trim() + " is not 1: the rows below it are skipped",
                        true);
            continue;
        }
        if (currentVersion != 1)
        {
            report (where, "row outside a version 1 header: skipped", true);
            continue;
        }
        if (fields.size() < kColumns)
        {
            report (where, "too few fields (" + juce::String (fields.size()) + " of 15): skipped", true);
            continue;
        }
        // A comma within a comment ends up here: the comment is cut at it and the rest ignored.
        if (fields.size() > kColumns)
            report (where, juce::String (fields.size()) + " fields: those after the 15th are ignored", false);
        applyRow (fields, userLayer, where);
    }
    return currentVersion == 1;
}

void MidiMap::applyRow (const juce::StringArray& fields, bool userLayer, const juce::String& where)
{
    MidiMapRow row;
    row.name = fields[Column::name];
    if (row.name.isEmpty())
    {
        report (where, "empty name: skipped", true);
        return;
    }
    row.function = fields[Column::function];
    row.comment = fields[Column::comment];
    row.userLayer = userLayer;
    row.type = typeForWord (fields[Column::type]);
    if (row.type < 0)
    {
        if (fields[Column::type].isNotEmpty())
            report (where, "unknown type \"" + fields[Column::type] + "\": read as Button", false);
        row.type = MidiType::button;
    }

    // Options: items "KEY" or "KEY=VALUE" separated by ";"; a missing or
    // empty value reads as 1, the later of two equal keys wins.
    juce::StringArray items;
    items.addTokens (fields[Column::option], ";", "");
    for (const auto& item : items)
    {
        if (item.isEmpty())
            continue;
        // Without "=" the key is the whole item and the value part is empty: "RO" sets the flag,
        // while "RO=0" clears it.
        const auto key = item.upToFirstOccurrenceOf ("=", false, false);
        auto text = item.fromFirstOccurrenceOf ("=", false, false);
        if (text.isEmpty())
            text = "1";
        // The position in this list is the case number in the switch below, and 4 to 6 are the
        // ones blankRange covers; a new key changes the list, the loop bound and the switch
        // together.
        static const char* const keys[] = { "RO", "Fast", "Dual", "Blink", "Value", "Min", "Max", "Priority" };
        int which = -1;
        for (int k = 0; k < 8; ++k)
            if (key.equalsIgnoreCase (keys[k]))
                which = k;
        if (which < 0)
        {
            report (where, "unknown option \"" + item + "\": ignored", false);
            continue;
        }
        // Value, Min and Max made only of blanks count as absent.
        const bool blankRange = which >= 4 && which <= 6 && text.trim().isEmpty();
        const auto number = readDecimal (text);
        // A report doesn't drop the option: "Min=12x" sets 12. A blank range value becomes -1, the
        // mark for absent, and isn't reported.
        if (! blankRange && ! number.clean())
            report (where, "bad value in option \"" + item + "\": read as " + juce::String (number.value), false);
        else if (! blankRange && number.value < 0)
            report (where, "negative value in option \"" + item + "\"", false);
        switch (which)
        {
            case 0: row.readOnly = number.value != 0; break;
            case 1: row.fast = number.value != 0; break;
            case 2: row.dual = number.value != 0; break;
            case 3: row.blinkPeriodMs = number.value; break;
            case 4: row.value = blankRange ? -1 : number.value; break;
            case 5: row.min = blankRange ? -1 : number.value; break;
            case 6: row.max = blankRange ? -1 : number.value; break;
            default: row.priority = number.value; break;
        }
    }

    const auto readKey = [&] (int column) {
        const auto key = readHex (fields[column]);
        if (key.stray)
            report (where, "non-hexadecimal characters in key \"" + fields[column] + "\": skipped", false);
        if (key.tooLong)
            report (where, "key \"" + fields[column] + "\" has more than four digits: the last four are read", false);
        return key.key;
    };

    // Deck keys of one side: with a base key, a given deck cell is a channel
    // offset; without one, the deck's whole key.
    const auto deckKeys = [&] (std::uint16_t base, int firstDeckColumn, std::array<int, 5>& keys) {
        for (int deck = 1; deck <= 4; ++deck)
        {
            keys[(size_t) deck] = -1;
            const auto& cell = fields[firstDeckColumn + deck - 1];
            if (cell.isEmpty())
                continue;
            if (base != 0)
            {
                const auto offset = readDecimal (cell);
                if (! offset.clean() || offset.value < 0)
                    report (where, "bad channel offset \"" + cell + "\" for deck " + juce::String (deck), false);
                // The offset lands in the low half of the status byte, the MIDI channel: base 900B
                // with offset 1 gives 910B. The bits are merged, not added, so a base that already
                // has channel bits keeps them: 910B with 1 stays 910B.
                keys[(size_t) deck] = (base | (offset.value << 8)) & 0xFFFF;
            }
            else
                keys[(size_t) deck] = readKey (firstDeckColumn + deck - 1);
        }
    };

    const auto reason = [] (AddResult result, int key) -> juce::String {
        switch (result)
        {
            case AddResult::taken: return "key " + hex4 (key) + " is taken";
            case AddResult::takenReadOnly: return "key " + hex4 (key) + " is held by a read-only element";
            case AddResult::noKey: return "key FFFF is no key";
            case AddResult::badDeck: return "deck out of range";
            case AddResult::badType: return "type cannot be stored";
            case AddResult::noClass: return "type has no output element";
            case AddResult::pairPastEnd: return "a 14-bit pair at " + hex4 (key) + " needs a low half past FFFE";
            case AddResult::added: break;
        }
        return {};
    };

    const auto partnerOf = [] (int deck) { return deck == 1 ? 3 : deck == 3 ? 1 : deck == 2 ? 4 : 2; };
    auto& filter = MidiFilterManager::getInstance();
    const bool filtering = filter.isActive();
    bool anyKey = false;

    for (const bool isInput : { true, false })
    {
        const auto base = readKey (isInput ? Column::input : Column::output);
        std::array<int, 5> keys {};
        deckKeys (base, isInput ? Column::inputDeck1 : Column::outputDeck1, keys);
        // Runs before pairKey is worked out, so a deck the filter drops isn't another deck's
        // partner either. Outputs aren't filtered.
        if (isInput && filtering)
            for (int deck = 1; deck <= 4; ++deck)
                if (keys[(size_t) deck] >= 0 && ! filter.allows (row.name, deck))
                    keys[(size_t) deck] = -1;

        const auto store = [&] (MidiMapRow element) {
            // Set on the attempt, even if the store is refused, so a row with a refused key isn't
            // also reported as having none.
            anyKey = true;
            // Only a user row clears its key first; without that, storing it over a built-in
            // element would be refused as taken. A read-only element isn't removed, and the store
            // then answers takenReadOnly.
            if (userLayer)
            {
                if (isInput)
                    removeInputKey (element.key);
                else
                    removeOutputKey (element.key);
            }
            const auto result = isInput ? storeInput (element) : storeOutput (element);
            if (result != AddResult::added)
                report (where, juce::String (isInput ? "input" : "output") + " of deck " + juce::String (element.deck)
                                   + " refused: " + reason (result, element.key),
                        true);
        };

        bool anyDeck = false;
        for (int deck = 1; deck <= 4; ++deck)
        {
            if (keys[(size_t) deck] < 0)
                continue;
            anyDeck = true;
            auto element = row;
            element.deck = deck;
            element.key = (std::uint16_t) keys[(size_t) deck];
            const int partnerKey = keys[(size_t) partnerOf (deck)];
            // With Dual and keys 900B for deck 1 and 920B for deck 3, each gets the other's key as
            // pairKey; if deck 3 had no key, deck 1 would get kNoMidiKey.
            element.pairKey = row.dual ? (partnerKey < 0 ? kNoMidiKey : (std::uint16_t) partnerKey) : element.key;
            store (element);
        }
        // A base key alone makes one element common to the controller. As soon as a deck has a
        // key, the base serves only to build the deck keys.
        if (! anyDeck && base != 0)
        {
            auto element = row;
            element.deck = 0;
            element.key = element.pairKey = base;
            // The no-key value makes the store refuse the element, so a filtered common input is
            // reported, while a filtered deck above is left out in silence.
            if (isInput && filtering && ! filter.allows (row.name, 0))
                element.key = kNoMidiKey;
            store (element);
        }
    }
    if (! anyKey)
        report (where, "no input or output key: skipped", true);
}

} // namespace djplay
