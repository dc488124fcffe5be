#include "CollationRule.h"

#include <unicode/ucol.h>
#include <unicode/usearch.h>

#include <string>

namespace db
{
namespace
{
std::u16string utf16 (const juce::String& text)
{
    const auto pointer = text.toUTF16();
    return std::u16string (reinterpret_cast<const char16_t*> (pointer.getAddress()));
}

// The root collator at primary strength, made once; ICU allows concurrent
// comparisons on one collator.
const UCollator* collator()
{
    static const UCollator* shared = []
    {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* made = ucol_open ("", &status);
        if (U_FAILURE (status))
            return (UCollator*) nullptr;
        ucol_setStrength (made, UCOL_PRIMARY);
        return made;
    }();
    return shared;
}
} // namespace

int CollationRule::compare (const juce::String& text, const juce::String& target)
{
    const auto a = utf16 (text), b = utf16 (target);
    if (collator() == nullptr)
        return a < b ? -1 : (a == b ? 0 : 1);
    const auto result = ucol_strcoll (collator(), (const UChar*) a.data(), (int32_t) a.size(), (const UChar*) b.data(), (int32_t) b.size());
    return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
}

bool CollationRule::contains (const juce::String& text, const juce::String& pattern)
{
    if (pattern.isEmpty() || text.isEmpty() || collator() == nullptr)
        return false;
    const auto haystack = utf16 (text), needle = utf16 (pattern);
    UErrorCode status = U_ZERO_ERROR;
    UStringSearch* search = usearch_openFromCollator ((const UChar*) needle.data(), (int32_t) needle.size(),
                                                      (const UChar*) haystack.data(), (int32_t) haystack.size(),
                                                      collator(), nullptr, &status);
    if (U_FAILURE (status))
        return false;
    const bool found = usearch_first (search, &status) != USEARCH_DONE && U_SUCCESS (status);
    usearch_close (search);
    return found;
}

} // namespace db
