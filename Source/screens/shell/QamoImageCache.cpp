#include "QamoImageCache.h"

#include <juce_events/juce_events.h>

namespace shell
{

QamoImageCache& QamoImageCache::sharedManager()
{
    static QamoImageCache manager;
    // The images hold JUCE's pixels: the cache is emptied when JUCE shuts
    // down, before JUCE counts the objects left over.
    struct Emptier : juce::DeletedAtShutdown
    {
        ~Emptier() override { QamoImageCache::sharedManager().cache().removeAllObjects(); }
    };
    static auto* const emptier = new Emptier();
    juce::ignoreUnused (emptier);
    return manager;
}

QamoImageCache::QamoImageCache()
{
    // An evicted image needs nothing done: its holders keep it.
    imageCache.willEvict = [] (const juce::String&, const platform::MemoryCache<ui::Image>::Pointer&) {};
    imageCache.setCountLimit (kCountLimit);
}

} // namespace shell
