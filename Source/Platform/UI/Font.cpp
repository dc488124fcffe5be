#include "Font.h"

#include <map>

namespace ui
{
namespace
{
struct Mapping
{
    const char* name;
    const char* file;
};

const Mapping mappings[] = {
    { "HelveticaNeue", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf" },
    { "HelveticaNeue-Bold", "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf" },
    { "HelveticaNeue-Medium", "/usr/share/fonts/opentype/inter/Inter-Medium.otf" },
    { ".System", "/usr/share/fonts/opentype/inter/Inter-Regular.otf" },
    { ".System-Bold", "/usr/share/fonts/opentype/inter/Inter-Bold.otf" },
    { ".CJK", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf" },
};

// Loaded typefaces, released when JUCE shuts down (with the rest of its
// typeface state), not at exit.
struct TypefaceCache : juce::DeletedAtShutdown
{
    std::map<juce::String, juce::Typeface::Ptr> loaded;
    ~TypefaceCache() override { clearSingletonInstance(); }
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (TypefaceCache)
};
JUCE_IMPLEMENT_SINGLETON (TypefaceCache)

juce::Typeface::Ptr typefaceFrom (const juce::File& file)
{
    auto& cache = TypefaceCache::getInstance()->loaded;
    auto found = cache.find (file.getFullPathName());
    if (found != cache.end())
        return found->second;

    juce::Typeface::Ptr typeface;
    juce::MemoryBlock data;
    if (file.loadFileAsData (data) && data.getSize() > 0)
        typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    if (typeface == nullptr)
        juce::Logger::writeToLog ("Font file missing: " + file.getFullPathName()
                                  + " (scripts/setup installs it); a default font stands in.");
    cache[file.getFullPathName()] = typeface;
    return typeface;
}

juce::Font fontFrom (const juce::File& file, double pointSize)
{
    auto typeface = typefaceFrom (file);
    juce::Font font = typeface != nullptr ? juce::Font (typeface) : juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, 0);
    return font.withPointHeight ((float) pointSize);
}
} // namespace

juce::File Font::fileFor (const juce::String& name)
{
    for (auto& m : mappings)
        if (name == m.name)
            return juce::File (m.file);
    return {};
}

juce::StringArray Font::registeredNames()
{
    juce::StringArray names;
    for (auto& m : mappings)
        if (m.name[0] != '.')
            names.add (m.name);
    return names;
}

std::optional<juce::Font> Font::named (const juce::String& name, double pointSize)
{
    const auto file = fileFor (name);
    if (file == juce::File() || name.startsWithChar ('.'))
        return std::nullopt;
    return fontFrom (file, pointSize);
}

juce::Font Font::system (double pointSize, bool bold)
{
    return fontFrom (fileFor (bold ? ".System-Bold" : ".System"), pointSize);
}

juce::Font Font::cjk (double pointSize)
{
    return fontFrom (fileFor (".CJK"), pointSize);
}

bool Font::isCJK (juce::juce_wchar c)
{
    return (c >= 0x2e80 && c <= 0x9fff)    // radicals, CJK punctuation, kana, ideographs
           || (c >= 0xac00 && c <= 0xd7af) // Hangul syllables
           || (c >= 0xf900 && c <= 0xfaff) // compatibility ideographs
           || (c >= 0xff00 && c <= 0xffef); // full- and half-width forms
}

} // namespace ui
