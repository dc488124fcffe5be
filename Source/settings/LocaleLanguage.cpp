/*
 * Tests only a prefix, so a regional tag such as "en-GB" counts as English.
 */
#include "LocaleLanguage.h"

#include "Source/Platform/Foundation/PreferredLanguages.h"

bool LocaleLanguage::isEqual (int language)
{
    const auto first = platform::PreferredLanguages::get()[0];
    return first.startsWith (language == japanese ? "ja" : "en");
}
