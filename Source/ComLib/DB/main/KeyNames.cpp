#include "KeyNames.h"

#include <cctype>
#include <cstring>
#include <string>

namespace db
{
namespace
{
// Wheel position of each major key by pitch class (C = 0); the relative
// minor of a major key sits just before it on the wheel.
constexpr std::int32_t kMajorPosition[12] = { 15, 5, 19, 9, 23, 13, 3, 17, 7, 21, 11, 1 };
// Wheel position of each minor key by pitch class.
constexpr std::int32_t kMinorPosition[12] = { 8, 22, 12, 2, 16, 6, 20, 10, 0, 14, 4, 18 };

std::string lowerWithoutSpaces (const std::string& text)
{
    std::string out;
    for (char c : text)
        if (! std::isspace ((unsigned char) c))
            out += (char) std::tolower ((unsigned char) c);
    return out;
}

std::int32_t wheelCode (const std::string& text)
{
    // "1A" .. "12A", "1B" .. "12B".
    std::size_t i = 0;
    int number = 0;
    while (i < text.size() && i < 2 && std::isdigit ((unsigned char) text[i]))
        number = number * 10 + (text[i++] - '0');
    if (i == 0 || i + 1 != text.size() || number < 1 || number > 12)
        return -1;
    const char letter = text[i];
    if (letter == 'a')
        return 2 * (number - 1);
    if (letter == 'b')
        return 2 * (number - 1) + 1;
    return -1;
}
} // namespace

std::int32_t keyNameToIndex (const char* name)
{
    if (name == nullptr)
        return -1;
    const auto text = lowerWithoutSpaces (name);
    if (text.empty())
        return -1;
    if (std::isdigit ((unsigned char) text[0]))
        return wheelCode (text);

    static constexpr int kNaturalClass[7] = { 9, 11, 0, 2, 4, 5, 7 }; // a .. g
    if (text[0] < 'a' || text[0] > 'g')
        return -1;
    int pitchClass = kNaturalClass[text[0] - 'a'];
    std::string rest = text.substr (1);

    // Accidental: ASCII or the Unicode signs (UTF-8).
    static const std::string kSharpSign = "\xE2\x99\xAF", kFlatSign = "\xE2\x99\xAD";
    if (rest.rfind (kSharpSign, 0) == 0)
    {
        pitchClass += 1;
        rest.erase (0, kSharpSign.size());
    }
    else if (rest.rfind (kFlatSign, 0) == 0)
    {
        pitchClass += 11;
        rest.erase (0, kFlatSign.size());
    }
    else if (! rest.empty() && rest[0] == '#')
    {
        pitchClass += 1;
        rest.erase (0, 1);
    }
    else if (! rest.empty() && rest[0] == 'b')
    {
        pitchClass += 11;
        rest.erase (0, 1);
    }
    pitchClass %= 12;

    if (rest.empty() || rest == "maj" || rest == "major")
        return kMajorPosition[pitchClass];
    if (rest == "m" || rest == "min" || rest == "minor")
        return kMinorPosition[pitchClass];
    return -1;
}

} // namespace db
