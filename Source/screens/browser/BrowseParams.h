#pragma once

#include <cstdint>

namespace browser
{

// What the browser is doing, shared by every screen: the deck it serves,
// the playlist being filled, the tutorial flag and the main window's
// safe-area insets (points).
//
// Threads: made once on first use (from any thread); read and written on
// the main thread.
struct BrowseParams
{
    static BrowseParams& sharedInstance();

    int deckNumber = -1;
    // The playlist (tag list) being filled; 0 or below: none.
    std::int64_t taglistID = -1;
    bool isTutorialMode = false;
    float safeAreaL = 0.0f, safeAreaR = 0.0f, safeAreaB = 0.0f;

    // The screen width less the side insets, in points.
    double usableWidth() const;
    // A design text size at the usable width: min(size, size x width / 667).
    double scaledFontSize (double designSize) const;
};

} // namespace browser
