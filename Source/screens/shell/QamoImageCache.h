#pragma once

#include "Source/Platform/Foundation/MemoryCache.h"
#include "Source/Platform/UI/Image.h"

namespace shell
{

// The application's cache of the browser's artwork images: at most 400,
// by key; an evicted image stays readable to whoever holds it. Emptied when
// JUCE shuts down.
//
// Threads: any thread except the audio thread (the cache has its lock).
class QamoImageCache
{
public:
    static constexpr int kCountLimit = 400;

    // Made on first use, once, from any thread.
    static QamoImageCache& sharedManager();

    platform::MemoryCache<ui::Image>& cache() { return imageCache; }

private:
    QamoImageCache();
    platform::MemoryCache<ui::Image> imageCache;
};

} // namespace shell
