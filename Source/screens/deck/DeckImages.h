#pragma once

namespace deck
{

// The deck screen's own art, registered by name (ui::Image::named) as
// vector recipes: the header's mode, automix, record, hint, settings and
// controller buttons, the header logos (the product's and the two
// streaming services'), the placeholder artwork's logos, the pull-down's
// beak and body, the general
// button of the point sync, the headphone-cue plates and icons, the
// wave-edit toggle's arrows, the deck strips' round buttons with their
// performance and controller icons, the colour-effect button and its arrow,
// the tempo panel's fader marks, master-tempo icon and pitch-bend buttons
// (at rest and held), the entry controller strip's mode and transition
// buttons and its arrow. A name ending in "1nrm" is the control's normal
// look, "2slc" its selected look, "3on" its selected look while its panel
// is open, "4prs" its look while held.
//
// Threads: the main thread (the image registry is not locked).
class DeckImages
{
public:
    // Registers every image once (later calls do nothing).
    static void registerAll();
};

} // namespace deck
