#include "QamoImageCache.h"

namespace shell
{

QamoImageCache& QamoImageCache::sharedManager()
{
    static QamoImageCache manager;
    return manager;
}

QamoImageCache::QamoImageCache()
{
    // An evicted image needs nothing done: its holders keep it.
    imageCache.willEvict = [] (const juce::String&, const platform::MemoryCache<ui::Image>::Pointer&) {};
    imageCache.setCountLimit (kCountLimit);
}

} // namespace shell
