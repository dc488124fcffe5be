#pragma once

namespace share
{

// The sharing screens' images, drawn by the application itself: the
// services' logos, the share, edit and camera glyphs, the default artwork
// and the SoundCloud sign-in banner. Registered once, on the first call.
//
// Threads: the main thread only.
struct ShareImages
{
    static void registerAll();
};

} // namespace share
