#pragma once

#include "AbstractReader.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace vqxfrm
{

// Recognises one kind of location and constructs its reader. A factory only
// tests the location and constructs the reader object; it never opens it.
// Called from any thread: implementations keep no mutable state.
class IIndividualReaderFactory : public virtual ExistenceConfirmable
{
public:
    virtual ~IIndividualReaderFactory() = default;

    // A new, unopened reader for `location`, or null when the location is not
    // of this factory's kind.
    virtual AbstractReader* createReader (const juce::String& location) = 0;

    // True when `location` ends with `suffix`, compared from the ends without
    // regard to case; a location shorter than the suffix never matches.
    static bool locationEndsWith (const juce::String& location, const char* suffix)
    {
        const int suffixLength = (int) std::strlen (suffix);
        const int locationLength = location.length();
        if (locationLength < suffixLength)
            return false;

        for (int i = 1; i <= suffixLength; ++i)
        {
            const auto a = juce::CharacterFunctions::toLowerCase (location[locationLength - i]);
            const auto b = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) suffix[suffixLength - i]);
            if (a != b)
                return false;
        }
        return true;
    }
};

} // namespace vqxfrm
