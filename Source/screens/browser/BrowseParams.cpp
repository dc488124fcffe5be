/*
 * Keeps the browser's shared state in one instance and shrinks text on narrow screens.
 */
#include "BrowseParams.h"

#include "Source/Platform/UI/Screen.h"

#include <algorithm>

namespace browser
{

BrowseParams& BrowseParams::sharedInstance()
{
    static BrowseParams params;
    return params;
}

double BrowseParams::usableWidth() const
{
    return ui::Screen::mainScreenBounds().getWidth() - (double) safeAreaL - (double) safeAreaR;
}

double BrowseParams::scaledFontSize (double designSize) const
{
    // At 600 points a size of 17 becomes about 15.3.
    return std::min (designSize, designSize * usableWidth() / 667.0);
}

} // namespace browser
