#pragma once

namespace browser
{

// The art of the browser's kept lists and suggestion page, registered by
// name (ui::Image::named) as vector recipes: the playlists page's section
// icon of the system's own playlists, the sections' open and close arrows,
// the create row's add sign, the edit pencil, the recordings' share and
// shared marks, the suggestion strip's speaker, the two halves of its deck
// button (template images tinted with the deck colours) and the notice's
// caution sign. A name some other screen registered first keeps its art.
//
// Threads: the main thread (the image registry is not locked).
class BrowserListImages
{
public:
    // Registers every image once (later calls do nothing).
    static void registerAll();
};

} // namespace browser
