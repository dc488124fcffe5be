#pragma once

namespace deck
{

// The jog wheels' art, registered by name (ui::Image::named) as vector
// recipes: the inner and outer rings and the position marker (idle and
// scratching) in the standard and compact sizes, drawn white to be shown as
// tinted templates; the placeholder logos of an empty deck; the performance
// panel's hint arrows.
//
// Threads: the main thread (the image registry is not locked).
class JogImages
{
public:
    // Registers every image once (later calls do nothing).
    static void registerAll();
};

} // namespace deck
