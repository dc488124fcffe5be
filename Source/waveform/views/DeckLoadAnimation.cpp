/*
 * Runs a deck's load animation as a chain of delayed steps, each started by the one before.
 * getCoverArtColor has to come first, as it stores the monochrome art that the wipe cuts from;
 * loadAnimation then cancels the deck's earlier run, grows the monochrome view and starts a
 * repeating timer. Each tick lets cericleCreate widen the cleared sector, and the tick that
 * completes the circle stops the timer and starts the flash. Delayed steps check `alive` and the
 * deck's `generation` before they touch the object, so those left from an earlier load or a
 * destroyed animation end without effect.
 */
#include "DeckLoadAnimation.h"

#include "WaveLoudWaveView.h"
#include "WaveZoomTwinView.h"

#include "Source/Platform/UI/Screen.h"
#include "Source/screens/shell/Palette.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/waveform/render/ImageMask.h"

#include <cmath>

namespace waveform
{

namespace
{
constexpr double kGrowSeconds = 0.5, kFlashStepSeconds = 0.5;
constexpr double kFlashScale = 0.92;
constexpr double kPlaceholderSide = 336.0;
// The wipe image is drawn a little inside the view, as the mask's edge.
constexpr double kWipeInset = 0.3;

// Guards the two-element arrays. These are indices 0 and 1, unlike the deck number 1 or 2 that
// getCoverArtColor takes.
bool validDeck (int deckIndex)
{
    return deckIndex == 0 || deckIndex == 1;
}

// The angle is computed afresh from the play time, so repeated calls do not add up. Time counts in
// whole 10 ms steps: 1234 ms gives 123 steps, or about 4.25 radians.
juce::AffineTransform ringTurn (double elapsedMs)
{
    return juce::AffineTransform::rotation ((float) (std::floor (elapsedMs / 10.0) * DeckLoadAnimation::kRadiansPer10Ms));
}
} // namespace

DeckLoadAnimation::DeckLoadAnimation (Hooks h) : hooks (std::move (h)) {}

// Clearing the flag comes first: until the member itself is destroyed, a weak pointer to it can
// still be locked, and the value then tells a delayed step to stop.
DeckLoadAnimation::~DeckLoadAnimation()
{
    *alive = false;
    // The timer callbacks capture `this`, so a timer must not go on firing after the object is
    // gone.
    for (auto& timer : wipeTimers)
        if (timer != nullptr)
            timer->invalidate();
}

// Without the hook every view is null, which the callers handle one by one. The views are asked
// for again at each use instead of being stored.
DeckLoadAnimation::DeckViews DeckLoadAnimation::viewsOf (int deckIndex) const
{
    return hooks.views ? hooks.views (deckIndex) : DeckViews {};
}

// The index test must stay first because it protects the array accesses after it. The result is
// true only while the wipe timer runs, so it is false during the growing and the flash.
bool DeckLoadAnimation::isWiping (int deckIndex) const
{
    return validDeck (deckIndex) && wipeTimers[(size_t) deckIndex] != nullptr && wipeTimers[(size_t) deckIndex]->isValid();
}

juce::Colour DeckLoadAnimation::getCoverArtColor (const juce::Image& artwork, int deckNumber)
{
    // Any number other than 1 is taken as the second deck, so the index is always valid for the
    // arrays below.
    const int d = deckNumber == 1 ? 0 : 1;
    auto colour = d == 0 ? shell::Palette::deck1 : shell::Palette::deck2;
    ui::Image image;
    std::optional<juce::Colour> dominant;
    if (artwork.isValid())
    {
        image = ui::Image (artwork, 1.0);
        dominant = ImageMask::dominantColorExtraction (image);
    }
    // The colour has to be settled before the placeholder is drawn, since the placeholder is
    // filled with it. Without artwork there is no dominant colour, so the placeholder takes the
    // deck's palette colour even with the setting on.
    if (dominant.has_value() && PreferenceManager::sharedManager().isOnCoverArtMode())
        colour = *dominant;
    if (! artwork.isValid())
        image = ImageMask::createNonCoverArtImage (colour, { kPlaceholderSide, kPlaceholderSide }, ui::Image::named ("img_artwork_logo_bk"));
    CoverArt_[(size_t) d] = image;

    const auto views = viewsOf (d);
    if (views.coverArt != nullptr)
    {
        views.coverArt->image = ImageMask::maskImage (image, views.coverArt->size());
        // The coloured art stays hidden while the smaller monochrome copy grows; otherwise it
        // would already show around it. loadAnimation reveals it once the copy has reached full
        // size.
        views.coverArt->setHidden (true);
    }
    if (views.deckNumber != nullptr)
        views.deckNumber->setTextColour (colour);
    for (auto* ring : views.rings)
        if (ring != nullptr)
            ring->tintColour = colour;
    if (hooks.setCrossFaderColor)
        hooks.setCrossFaderColor (d, colour);
    setWaveCoverArtColor (d, colour);

    // The copy is stored uncut, and each use masks it to the current size of the view. If there is
    // none, the entry is empty and the wipe draws empty images.
    MonoArt_[(size_t) d] = ImageMask::coverArtMonochrome (image);
    if (views.monochrome != nullptr && MonoArt_[(size_t) d].has_value())
        views.monochrome->image = ImageMask::maskImage (*MonoArt_[(size_t) d], views.monochrome->size());
    return colour;
}

void DeckLoadAnimation::setWaveCoverArtColor (int deckIndex, juce::Colour colour)
{
    if (! validDeck (deckIndex))
        return;
    // The overview takes the colour as it is and is asked to redraw.
    if (hooks.overview)
        if (auto* overview = hooks.overview (deckIndex))
        {
            overview->coverArtColor = colour;
            overview->setNeedsDisplay();
        }
    if (! hooks.zoomViews)
        return;
    // The zoom views take components from 0 to 1, so (255, 159, 43) becomes about (1.0, 0.62,
    // 0.17). Each of them holds both decks, and only this deck's entry is changed.
    const GLESTwinColor twin { colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha() };
    for (auto* zoom : hooks.zoomViews())
        if (zoom != nullptr)
        {
            zoom->decks[(size_t) deckIndex].coverArtColor = twin;
            zoom->decks[(size_t) deckIndex].hasCoverArtColor = true;
        }
}

// Does not check the index itself, so callers must pass 0 or 1.
void DeckLoadAnimation::stop (int d)
{
    // Raised before anything is cancelled, so that a completion handler run by the cancelling
    // already finds itself outdated and does not start the next step.
    ++generation[(size_t) d];
    if (wipeTimers[(size_t) d] != nullptr)
        wipeTimers[(size_t) d]->invalidate();
    wipeTimers[(size_t) d].reset();
    const auto views = viewsOf (d);
    // The loop removes every view with the flash's tag, not just the first. It ends because each
    // pass takes the found view out of its parent.
    if (views.coverArt != nullptr)
        while (auto* flash = views.coverArt->viewWithTag (kFlashTag))
        {
            flash->removeAllAnimations();
            flash->removeFromSuperview();
        }
    for (auto* ring : views.rings)
        if (ring != nullptr)
            ring->removeAllAnimations();
    if (views.monochrome != nullptr)
        views.monochrome->removeAllAnimations();
}

void DeckLoadAnimation::loadAnimation (int d)
{
    if (! validDeck (d))
        return;
    // Must come before the generation is read below: stop raises it, and the steps of this load
    // have to carry the new value.
    stop (d);
    if (hooks.removeLaunchCover)
        hooks.removeLaunchCover (d);
    const auto views = viewsOf (d);
    if (views.monochrome == nullptr)
        return;
    // The screen set the 0.2 scale; stopping an earlier grow left the model
    // value, so it is set again here.
    views.monochrome->setTransform (juce::AffineTransform::scale (0.2f));
    auto* mono = views.monochrome;
    const int load = generation[(size_t) d];
    // A weak pointer lets the handlers find out that the object is gone without keeping the flag
    // alive themselves.
    std::weak_ptr<bool> weakAlive = alive;
    // The completion ignores its `finished` argument; whether the wipe may start is decided by the
    // generation and the `alive` flag.
    ui::View::animate (kGrowSeconds, 0.0, ui::View::Curve::easeIn, [mono] { mono->setTransform ({}); },
                       [this, weakAlive, d, load] (bool) {
                           const auto living = weakAlive.lock();
                           if (living == nullptr || ! *living || generation[(size_t) d] != load)
                               return;
                           // The monochrome copy now covers the coloured art at full size, so
                           // showing the art changes nothing visible until the first sector is cut
                           // out.
                           if (auto* cover = viewsOf (d).coverArt)
                               cover->setHidden (false);
                           // The last wipe left this at 360 degrees. Without the reset, the first
                           // tick would pass the limit and end the new wipe at once.
                           setEndAngle_[(size_t) d] = 0.0;
                           wipeTimers[(size_t) d] = ui::Timer::scheduled (kWipeInterval, true, [this, weakAlive, d, load] (ui::Timer& timer) {
                               const auto stillAlive = weakAlive.lock();
                               // An outdated tick stops the timer that called it, not the one in
                               // wipeTimers, which may already belong to a newer load.
                               if (stillAlive == nullptr || ! *stillAlive || generation[(size_t) d] != load)
                               {
                                   timer.invalidate();
                                   return;
                               }
                               cericleCreate (d);
                           });
                       });
}

void DeckLoadAnimation::cericleCreate (int d)
{
    if (! validDeck (d))
        return;
    auto& angle = setEndAngle_[(size_t) d];
    // Advanced before drawing, so the first tick already clears 8 degrees. The 45th reaches
    // exactly 360, about 1.35 seconds after the timer starts.
    angle += kWipeStepDegrees;
    const auto views = viewsOf (d);
    if (views.coverArt != nullptr && views.monochrome != nullptr)
    {
        const auto b = views.coverArt->getBounds();
        const double w = b.getWidth(), h = b.getHeight();
        // The start angle of minus a quarter turn is twelve o'clock when angles run clockwise from
        // the positive x axis. Centre and radius come from the cover art's bounds, with half its
        // width as the radius.
        views.monochrome->image = drawFunShapeWithCenter ({ w / 2.0, h / 2.0 }, w / 2.0, -juce::MathConstants<double>::halfPi,
                                                          angle * juce::MathConstants<double>::pi / 180.0, d);
    }
    if (angle >= 360.0)
    {
        // The timer may be null here, because this step is public and can be called without a
        // running wipe. Clearing the entry makes isWiping false before the flash begins.
        if (wipeTimers[(size_t) d] != nullptr)
            wipeTimers[(size_t) d]->invalidate();
        wipeTimers[(size_t) d].reset();
        loadAnimationFinish (d);
    }
}

ui::Image DeckLoadAnimation::drawFunShapeWithCenter (ui::Point centre, double radius, double startAngle, double angle, int d) const
{
    const auto views = viewsOf (d);
    // Without a monochrome view or stored art there is nothing to cut, and the caller receives an
    // empty image.
    if (! validDeck (d) || views.monochrome == nullptr || ! MonoArt_[(size_t) d].has_value())
        return {};
    const auto art = *MonoArt_[(size_t) d];
    const ui::Size full = views.monochrome->size();
    const ui::Size size { std::max (0.0, full.width - kWipeInset), std::max (0.0, full.height - kWipeInset) };
    const double scale = ui::Screen::scale();
    // The art stays on the disc outside the sector: the pie from the
    // sector's end round to its start (angles from twelve o'clock here).
    const double from = startAngle + angle + juce::MathConstants<double>::halfPi;
    // JUCE measures pie angles clockwise from twelve o'clock, hence the added quarter turn. With a
    // start of -π/2 and a sector of π/2, the kept pie runs from π/2 to 2π, that is from three
    // o'clock round to twelve.
    const double to = startAngle + juce::MathConstants<double>::twoPi + juce::MathConstants<double>::halfPi;
    return ui::Image (ui::renderImage (size, scale, false,
                                       [&] (juce::Graphics& g) {
                                           // On the last step the sector is the full circle and
                                           // both angles are equal, so nothing is drawn and the
                                           // picture stays transparent, uncovering all of the
                                           // coloured art.
                                           if (to - from <= 0.0)
                                               return;
                                           juce::Path kept;
                                           kept.addPieSegment ((float) (centre.x - radius), (float) (centre.y - radius), (float) (2.0 * radius),
                                                               (float) (2.0 * radius), (float) from, (float) to, 0.0f);
                                           g.reduceClipRegion (kept);
                                           // The art is drawn at the view's full size although the
                                           // picture is slightly smaller, so its edge is cut off
                                           // instead of the art being shrunk.
                                           ImageMask::maskImage (art, full).drawIn (g, { 0.0, 0.0, full.width, full.height });
                                       }),
                      scale);
}

void DeckLoadAnimation::loadAnimationFinish (int d)
{
    if (! validDeck (d))
        return;
    const auto views = viewsOf (d);
    if (views.coverArt == nullptr)
        return;
    const double w = views.coverArt->width(), h = views.coverArt->height();
    auto flash = std::make_shared<ui::View> (ui::Rect { 0.0, 0.0, w, h });
    // Half the width as corner radius turns a square view into a disc.
    flash->cornerRadius = w / 2.0;
    flash->setBackgroundColour (juce::Colours::white);
    flash->setAlpha (0.5);
    // The tag is how stop finds and removes the flash if a new load interrupts it.
    flash->tag = kFlashTag;
    flash->userInteractionEnabled = false;
    views.coverArt->addSubview (flash);

    // Reads the play time at the moment of each call, so the second step settles on the position
    // reached by then, not the one at the start.
    const auto elapsed = [this, d] { return hooks.elapsedMs ? hooks.elapsedMs (d) : 0.0; };
    const auto turn = ringTurn (elapsed());
    const auto rings = views.rings;
    // The rings are turned without animation first, so the shrinking starts from the current play
    // angle.
    for (auto* ring : rings)
        if (ring != nullptr)
            ring->setTransform (turn);

    const int load = generation[(size_t) d];
    std::weak_ptr<bool> weakAlive = alive;
    auto* cover = views.coverArt;
    // First half: the flash brightens from 0.5 to 0.7 while the rings shrink to 0.92 of their size
    // at the same angle.
    ui::View::animate (kFlashStepSeconds, 0.0, ui::View::Curve::easeIn,
                       [flash, rings] {
                           flash->setAlpha (0.7);
                           for (auto* ring : rings)
                               if (ring != nullptr)
                                   ring->setTransform (ring->getTransform().scaled ((float) kFlashScale));
                       },
                       [this, weakAlive, d, load, flash, rings, elapsed, cover] (bool) {
                           const auto living = weakAlive.lock();
                           if (living == nullptr || ! *living || generation[(size_t) d] != load)
                               return;
                           // Second half: the flash fades out. The settled transform is a pure
                           // rotation, so setting it also brings the rings back to full size.
                           ui::View::animate (kFlashStepSeconds, 0.0, ui::View::Curve::easeIn,
                                              [flash, rings, elapsed] {
                                                  flash->setAlpha (0.0);
                                                  const auto settled = ringTurn (elapsed());
                                                  for (auto* ring : rings)
                                                      if (ring != nullptr)
                                                          ring->setTransform (settled);
                                              },
                                              [this, weakAlive, d, load, cover] (bool) {
                                                  // Checked again because another half second has
                                                  // passed, in which a new load may have begun or the
                                                  // object may have been destroyed. The flash is then
                                                  // left to stop, which removes it for a new load.
                                                  const auto stillAlive = weakAlive.lock();
                                                  if (stillAlive == nullptr || ! *stillAlive || generation[(size_t) d] != load)
                                                      return;
                                                  while (auto* done = cover->viewWithTag (kFlashTag))
                                                      done->removeFromSuperview();
                                              });
                       });
}

} // namespace waveform
