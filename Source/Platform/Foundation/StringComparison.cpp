/*
 * Compares and searches juce strings through ICU collators. Each call that reaches ICU copies its
 * texts to UTF-16 and uses one of two shared collators, one fixed and one following the user's
 * locale, each opened on first use and kept from then on. Where a collator could not be opened,
 * comparisons fall back to code unit order, while the search finds nothing.
 */
#include "StringComparison.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/usearch.h>

#include <string>

namespace platform
{
namespace
{
std::u16string utf16 (const juce::String& text)
{
    const auto pointer = text.toUTF16();
    return std::u16string (reinterpret_cast<const char16_t*> (pointer.getAddress()));
}

const UCollator* openCollator (const char* locale, UCollationStrength strength)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* made = ucol_open (locale, &status);
    // ICU's warnings do not count as failures: a locale without rules of its own falls back to the
    // root order and still gives a collator.
    if (U_FAILURE (status))
        return nullptr;
    ucol_setStrength (made, strength);
    return made;
}

const UCollator* insensitiveCollator()
{
    static const UCollator* shared = openCollator ("", UCOL_PRIMARY);
    return shared;
}

// The user's locale; ICU maps the "C" and "POSIX" locales to en_US_POSIX,
// whose collation is byte order, so these take the root order instead.
const UCollator* localizedCollator()
{
    // The locale is read once, so a later change of ICU's default has no effect here.
    static const UCollator* shared = []
    {
        const juce::String locale (uloc_getDefault());
        const bool posix = locale.containsIgnoreCase ("POSIX") || locale.equalsIgnoreCase ("c");
        return openCollator (posix ? "" : locale.toRawUTF8(), UCOL_SECONDARY);
    }();
    return shared;
}

int compareWith (const UCollator* collator, const juce::String& text, const juce::String& target)
{
    const auto a = utf16 (text), b = utf16 (target);
    // Case counts in this fallback: "Z" (0x5A) against "a" (0x61) gives -1, where a collator gives
    // 1.
    if (collator == nullptr)
        return a < b ? -1 : (a == b ? 0 : 1);
    const auto result = ucol_strcoll (collator, (const UChar*) a.data(), (int32_t) a.size(), (const UChar*) b.data(),
                                      (int32_t) b.size());
    return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
}
} // namespace

int StringComparison::compareInsensitive (const juce::String& a, const juce::String& b)
{
    return compareWith (insensitiveCollator(), a, b);
}

int StringComparison::localizedCaseInsensitiveCompare (const juce::String& a, const juce::String& b)
{
    return compareWith (localizedCollator(), a, b);
}

bool StringComparison::containsInsensitive (const juce::String& text, const juce::String& pattern)
{
    if (pattern.isEmpty() || text.isEmpty() || insensitiveCollator() == nullptr)
        return false;
    const auto haystack = utf16 (text), needle = utf16 (pattern);
    UErrorCode status = U_ZERO_ERROR;
    // The search points into both buffers without copying them, so they must outlive it.
    UStringSearch* search = usearch_openFromCollator ((const UChar*) needle.data(), (int32_t) needle.size(),
                                                      (const UChar*) haystack.data(), (int32_t) haystack.size(),
                                                      insensitiveCollator(), nullptr, &status);
    if (U_FAILURE (status))
        return false;
    const bool found = usearch_first (search, &status) != USEARCH_DONE && U_SUCCESS (status);
    usearch_close (search);
    return found;
}

} // namespace platform
