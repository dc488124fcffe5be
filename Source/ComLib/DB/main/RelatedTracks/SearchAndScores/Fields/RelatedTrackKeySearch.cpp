/*
 * Narrows and scores candidates by musical key, using codes that hold a wheel number from 1 to 12
 * and a letter. search accepts keys up to a chosen level, while calculateScores grades the same
 * relations in points. A base key without a wheel number makes both succeed without effect.
 */
#include "RelatedTrackKeySearch.h"

namespace db
{
namespace
{
// The low byte holds the number and the high byte the letter, so 0x0108 has number 8 and letter
// value 1.
int keyNumberOf (std::uint16_t code) noexcept { return code & 0xff; }
int keyLetterOf (std::uint16_t code) noexcept { return code >> 8; }
bool isWheelNumber (int number) noexcept { return number >= 1 && number <= 12; }
// The wheel is closed: 12 % 12 + 1 is 1, so 12 and 1 are neighbours just as 8 and 9 are.
bool areNeighbours (int a, int b) noexcept { return (a % 12) + 1 == b || (b % 12) + 1 == a; }

// Whether the candidate's key is accepted at the level: 0 the same key, 1
// also the relative one, 2 also the wheel neighbours of the same letter.
bool accepts (std::uint16_t baseCode, std::uint16_t candidateCode, std::int32_t level) noexcept
{
    const bool sameNumber = keyNumberOf (candidateCode) == keyNumberOf (baseCode);
    const bool sameLetter = keyLetterOf (candidateCode) == keyLetterOf (baseCode);
    switch (level)
    {
        case 0: return sameNumber && sameLetter;
        case 1: return sameNumber;
        // For two wheel numbers this accepts just the keys that points gives 80 or more.
        case 2: return sameNumber || (sameLetter && areNeighbours (keyNumberOf (baseCode), keyNumberOf (candidateCode)));
        default: return false;
    }
}
} // namespace

std::int32_t RelatedTrackKeySearch::points (std::uint16_t baseCode, std::uint16_t candidateCode) noexcept
{
    if (! isWheelNumber (keyNumberOf (baseCode)) || ! isWheelNumber (keyNumberOf (candidateCode)))
        return 0;
    const bool sameNumber = keyNumberOf (candidateCode) == keyNumberOf (baseCode);
    const bool sameLetter = keyLetterOf (candidateCode) == keyLetterOf (baseCode);
    if (sameNumber)
        return sameLetter ? 180 : 130;
    if (! sameLetter)
        return 0;
    // With base number 8 and the same letter, 9 gives 80 and 3 gives 50.
    return areNeighbours (keyNumberOf (baseCode), keyNumberOf (candidateCode)) ? 80 : 50;
}

bool RelatedTrackKeySearch::search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                    std::vector<std::int32_t>& indexes, const std::uint16_t* keyCode)
{
    // The null test on keyCode must come before it is read below; a null code is fine when the
    // given key is not used.
    if (! searchPreconditions (__FILE__, candidates, indexes, level >= 0 && level <= 2 && (! useGivenKey || keyCode != nullptr)))
        return false;
    const auto baseCode = useGivenKey ? *keyCode : relatedKeyCode (base.key.name);
    if (! isWheelNumber (keyNumberOf (baseCode)))
        return true;
    keepMatching (candidates, indexes, [&] (const RelatedTrackInfo& c) { return accepts (baseCode, relatedKeyCode (c.key.name), level); });
    return true;
}

bool RelatedTrackKeySearch::calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                             const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores)
{
    if (! scorePreconditions (__FILE__, candidates, indexes, scores, level >= 0 && level <= 2))
        return false;
    // Scores go by the base track's own key name, even when search narrowed by a given key code.
    const auto baseCode = relatedKeyCode (base.key.name);
    if (! isWheelNumber (keyNumberOf (baseCode)))
        return true;
    addPoints (candidates, indexes, scores, [&] (const RelatedTrackInfo& c) { return points (baseCode, relatedKeyCode (c.key.name)); });
    return true;
}

} // namespace db
