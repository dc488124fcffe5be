/*
 * Picks a font name by id from a fixed table and falls back to the system font at the same size
 * when that name cannot be had.
 */
#include "AppFont.h"

#include "Source/Platform/UI/Font.h"

namespace shell
{

juce::Font AppFont::fontWithFontID (int fontId, double pointSize)
{
    static const char* const names[] = { "HelveticaNeue-Regular", "HelveticaNeue-Medium", "HelveticaNeue-Bold",
                                         "HelveticaNeue" };
    const auto* name = fontId >= 0 && fontId < 4 ? names[fontId] : names[1];
    return ui::Font::named (name, pointSize).value_or (ui::Font::system (pointSize));
}

} // namespace shell
