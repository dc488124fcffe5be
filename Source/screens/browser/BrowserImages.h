#pragma once

namespace browser
{

// The browser's own art, registered by name (ui::Image::named) as vector
// recipes: the ten tab icons in their normal ("1nrm", grey) and selected
// ("2slc", the browser's violet) looks, the four libraries' icons (the tab
// bar's button and the library pop-up's rows), the small white arrow under
// the library button, the header bar's search, clear, sort and analyse
// pictures, the sort pop-up's arrows and the navigation bar's close cross.
//
// Threads: the main thread (the image registry is not locked).
class BrowserImages
{
public:
    // Registers every image once (later calls do nothing).
    static void registerAll();
};

} // namespace browser
