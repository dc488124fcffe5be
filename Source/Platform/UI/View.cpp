#include "View.h"

#include "Animator.h"
#include "GestureRecognizer.h"
#include "Image.h"
#include "ViewController.h"
#include "Window.h"

#include <algorithm>
#include <cmath>

namespace ui
{
namespace
{
// Transforms keep float matrices; points stay doubles.
Point apply (const juce::AffineTransform& t, Point p)
{
    return { t.mat00 * p.x + t.mat01 * p.y + t.mat02, t.mat10 * p.x + t.mat11 * p.y + t.mat12 };
}

Animator::Values frameValues (Rect r) { return { r.getX(), r.getY(), r.getWidth(), r.getHeight(), 0.0, 0.0 }; }
Rect frameFrom (const Animator::Values& v) { return { v[0], v[1], v[2], v[3] }; }
Animator::Values colourValues (juce::Colour c)
{
    return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha(), 0.0, 0.0 };
}
juce::Colour colourFrom (const Animator::Values& v)
{
    return juce::Colour::fromFloatRGBA ((float) v[0], (float) v[1], (float) v[2], (float) v[3]);
}
// A transform animates as its parts, not its matrix entries: translation,
// angle, the first axis's scale, the shear and the second axis's scale
// (the matrix is rotation x [sx k; 0 sy]). Blending two turned matrices entry
// by entry would shrink a turning view on the way; blending the parts turns
// it at its own size.
Animator::Values transformValues (const juce::AffineTransform& t)
{
    const double a = t.mat00, b = t.mat01, c = t.mat10, d = t.mat11;
    const double sx = std::hypot (a, c);
    const double angle = sx > 0.0 ? std::atan2 (c, a) : 0.0;
    const double cosA = std::cos (angle), sinA = std::sin (angle);
    return { t.mat02, t.mat12, angle, sx, cosA * b + sinA * d, -sinA * b + cosA * d };
}
juce::AffineTransform transformFrom (const Animator::Values& v)
{
    const double cosA = std::cos (v[2]), sinA = std::sin (v[2]);
    const double sx = v[3], k = v[4], sy = v[5];
    return { (float) (cosA * sx), (float) (cosA * k - sinA * sy), (float) v[0],
             (float) (sinA * sx), (float) (sinA * k + cosA * sy), (float) v[1] };
}
// The end's angle moved by whole turns to lie within half a turn of the
// start's, so the view turns the short way round.
Animator::Values shortestTurn (const Animator::Values& from, Animator::Values to)
{
    to[2] = from[2] + std::remainder (to[2] - from[2], 2.0 * juce::MathConstants<double>::pi);
    return to;
}
} // namespace

View::View (Rect initialFrame) : frame (initialFrame) {}

View::~View()
{
    if (Animator::shared().has (*this))
        Animator::shared().removeAll (*this, false);
    for (auto& child : children)
        child->parent = nullptr;
}

void View::setFrame (Rect newFrame)
{
    if (Animator::shared().isCollecting())
        Animator::shared().add (*this, Animator::Property::frame, frameValues (presentationFrame()), frameValues (newFrame));
    else if (newFrame == frame)
        return;
    const bool resized = newFrame.getWidth() != frame.getWidth() || newFrame.getHeight() != frame.getHeight();
    setNeedsDisplay(); // where it was
    frame = newFrame;
    if (resized)
        setNeedsLayout();
    setNeedsDisplay();
}

void View::setCenter (Point centre) { setFrame (frame.withCentre (centre)); }

void View::setTransform (const juce::AffineTransform& newTransform)
{
    if (Animator::shared().isCollecting())
    {
        const auto from = transformValues (presentationTransform());
        Animator::shared().add (*this, Animator::Property::transform, from, shortestTurn (from, transformValues (newTransform)));
    }
    else if (newTransform == transform)
        return;
    setNeedsDisplay(); // where it was
    transform = newTransform;
    setNeedsDisplay();
}

void View::setHidden (bool shouldBeHidden)
{
    if (hidden == shouldBeHidden)
        return;
    // Asked while shown: a hidden view asks for nothing.
    if (shouldBeHidden)
        setNeedsDisplay();
    hidden = shouldBeHidden;
    if (! shouldBeHidden)
        setNeedsDisplay();
}

void View::setAlpha (double newAlpha)
{
    newAlpha = juce::jlimit (0.0, 1.0, newAlpha);
    if (Animator::shared().isCollecting())
        Animator::shared().add (*this, Animator::Property::alpha, { presentationAlpha() }, { newAlpha });
    else if (newAlpha == alpha)
        return;
    alpha = newAlpha;
    setNeedsDisplay();
}

void View::setBackgroundColour (juce::Colour colour)
{
    if (Animator::shared().isCollecting())
        Animator::shared().add (*this, Animator::Property::background, colourValues (presentationBackgroundColour()),
                                colourValues (colour));
    else if (colour == background)
        return;
    background = colour;
    setNeedsDisplay();
}

void View::setMask (std::shared_ptr<View> maskView)
{
    mask = std::move (maskView);
    setNeedsDisplay();
}

// Tree ------------------------------------------------------------------------

void View::addSubview (std::shared_ptr<View> view) { insertSubview (std::move (view), (int) children.size()); }

void View::insertSubview (std::shared_ptr<View> view, int index)
{
    if (view == nullptr || view.get() == this)
        return;
    auto keep = view;
    if (view->parent != nullptr)
        view->removeFromSuperview();
    view->willMoveToSuperview (this);
    index = juce::jlimit (0, (int) children.size(), index);
    children.insert (children.begin() + index, view);
    view->setParent (this);
    view->setNeedsDisplay();
}

void View::removeFromSuperview()
{
    if (parent == nullptr)
        return;
    willMoveToSuperview (nullptr);
    setNeedsDisplay(); // where it was shown
    auto* oldParent = parent;
    auto keep = shared_from_this();
    oldParent->willRemoveSubview (this);
    auto& siblings = oldParent->children;
    siblings.erase (std::remove_if (siblings.begin(), siblings.end(), [this] (auto& c) { return c.get() == this; }),
                    siblings.end());
    setParent (nullptr);
}

void View::setParent (View* newParent)
{
    parent = newParent;
    notifyWindowChanged();
}

void View::notifyWindowChanged()
{
    movedToWindow();
    for (auto& child : children)
        child->notifyWindowChanged();
}

void View::bringSubviewToFront (View* view)
{
    auto found = std::find_if (children.begin(), children.end(), [view] (auto& c) { return c.get() == view; });
    if (found == children.end())
        return;
    auto keep = *found;
    children.erase (found);
    children.push_back (keep);
    setNeedsDisplay();
}

Window* View::window() const
{
    auto* top = this;
    while (top->parent != nullptr)
        top = top->parent;
    return dynamic_cast<Window*> (const_cast<View*> (top));
}

bool View::isDescendantOf (const View* other) const
{
    for (auto* v = this; v != nullptr; v = v->parent)
        if (v == other)
            return true;
    return false;
}

View* View::findInSubtree (const std::function<bool (const View&)>& matches)
{
    if (matches (*this))
        return this;
    for (auto& child : children)
        if (auto* found = child->findInSubtree (matches))
            return found;
    return nullptr;
}

View* View::viewWithTag (int wanted)
{
    return findInSubtree ([wanted] (const View& v) { return v.tag == wanted; });
}

View* View::viewWithIdentifier (const juce::String& wanted)
{
    return findInSubtree ([&wanted] (const View& v) { return v.identifier == wanted; });
}

// Drawing ---------------------------------------------------------------------

void View::draw (juce::Graphics&) {}

namespace
{
// `area` taken by `t` to the window, as the rectangle holding its corners,
// with a margin for strokes and antialiasing on the edges.
Rect shownThrough (const juce::AffineTransform& t, Rect area)
{
    const Point corners[] = { area.getTopLeft(), area.getTopRight(), area.getBottomLeft(), area.getBottomRight() };
    auto low = apply (t, corners[0]), high = low;
    for (const auto& corner : corners)
    {
        const auto c = apply (t, corner);
        low = { std::min (low.x, c.x), std::min (low.y, c.y) };
        high = { std::max (high.x, c.x), std::max (high.y, c.y) };
    }
    constexpr double kMargin = 2.0;
    return Rect (low, high).expanded (kMargin);
}
} // namespace

Rect View::shownAreaInWindow() const
{
    const auto extent = drawnExtent();
    if (extent.isEmpty())
        return {};
    juce::AffineTransform t;
    for (const auto* v = this; v != nullptr && v->parent != nullptr; v = v->parent)
        t = t.followedBy (v->transformToParent (true));
    return shownThrough (t, extent);
}

void View::setNeedsDisplay()
{
    auto* w = window();
    if (w == nullptr)
        return;
    if (w == this)
    {
        w->requestRepaint();
        return;
    }
    // Nothing of a view that does not show changes on the screen.
    for (const auto* v = this; v != nullptr && v != w; v = v->parent)
        if (v->hidden)
            return;
    auto parts = shownPartsInWindow();
    if (parts.empty())
        return;
    // Where it was drawn when last asked: an animation moves a view without
    // a setter, and the frame must clear where it stood.
    if (lastRepaintParts != parts)
        for (const auto& r : lastRepaintParts)
            w->requestRepaint (r);
    for (const auto& r : parts)
        w->requestRepaint (r);
    lastRepaintParts = std::move (parts);
}

std::vector<Rect> View::shownPartsInWindow() const
{
    // The margin shownThrough gives an area; bands of whole points, so the
    // parts of a view asked for before and after a turn share their rows.
    constexpr double kMargin = 2.0, kBand = 16.0;
    if (children.empty() && mask == nullptr && borderWidth <= 0.0 && presentationBackgroundColour().isTransparent())
    {
        juce::AffineTransform t;
        for (const auto* v = this; v->parent != nullptr; v = v->parent)
            t = t.followedBy (v->transformToParent (true));
        if (auto parts = drawnPartsThrough (t, kBand, kMargin))
            return std::move (*parts);
    }
    const auto area = shownAreaInWindow();
    if (area.isEmpty())
        return {};
    return { area };
}

void View::setNeedsLayout()
{
    needsLayout = true;
    setNeedsDisplay();
}

void View::layoutIfNeeded()
{
    if (needsLayout)
    {
        needsLayout = false;
        layoutSubviews();
    }
    for (auto& child : std::vector<std::shared_ptr<View>> (children))
        child->layoutIfNeeded();
}

juce::AffineTransform View::transformToParent (bool presentation) const
{
    const auto f = presentation ? presentationFrame() : frame;
    const auto t = presentation ? presentationTransform() : transform;
    const auto halfW = (float) f.getWidth() * 0.5f, halfH = (float) f.getHeight() * 0.5f;
    return juce::AffineTransform::translation (-halfW, -halfH)
        .followedBy (t)
        .followedBy (juce::AffineTransform::translation (halfW + (float) f.getX(), halfH + (float) f.getY()));
}

namespace
{
// While a paint draws subviews under opaque views above them: the whole
// device pixels those cover, and the context they are hidden in (main
// thread).
struct HiddenArea
{
    const juce::LowLevelGraphicsContext* context = nullptr;
    double scale = 1.0;
    juce::RectangleList<double> pixels;
};
HiddenArea hiddenArea;

// The whole units (points or pixels) inside `area`.
Rect wholePixelsWithin (Rect area)
{
    const auto x0 = std::ceil (area.getX()), y0 = std::ceil (area.getY());
    return { x0, y0, std::max (0.0, std::floor (area.getRight()) - x0), std::max (0.0, std::floor (area.getBottom()) - y0) };
}
} // namespace

void View::paintTree (juce::Graphics& g)
{
    const auto shownAlpha = presentationAlpha();
    if (hidden || shownAlpha < 0.01)
        return;
    // Nothing of a subtree drawn wholly where views above cover it shows.
    // Its shown area holds its own bounds: a view whose bounds reach out of
    // the cover's bounds is not measured further (its subtree walked).
    if (hiddenArea.context == &g.getInternalContext() && ! hiddenArea.pixels.isEmpty())
    {
        bool mayBeHidden = true;
        if (const auto own = presentationFrame().withZeroOrigin(); ! own.isEmpty())
        {
            juce::AffineTransform t;
            for (const auto* v = this; v->parent != nullptr; v = v->parent)
                t = t.followedBy (v->transformToParent (true));
            mayBeHidden = hiddenArea.pixels.getBounds().contains (shownThrough (t, own) * hiddenArea.scale);
        }
        if (mayBeHidden)
            if (const auto area = shownAreaInWindow(); ! area.isEmpty() && hiddenArea.pixels.containsRectangle (area * hiddenArea.scale))
                return;
    }

    juce::Graphics::ScopedSaveState saved (g);
    clipToDrawnArea (g);
    g.addTransform (transformToParent (true));

    const auto bounds = presentationFrame().withZeroOrigin().toFloat();
    const bool layered = shownAlpha < 1.0;
    if (layered)
    {
        // The layer is an image of the clip's size, cleared and blended back
        // whole: kept to what the subtree can draw (a point of margin for
        // strokes on its edges), or the whole window would be filled twice
        // for a small translucent view.
        const auto extent = drawnExtent();
        if (extent.isEmpty() || ! g.reduceClipRegion (extent.expanded (1.0).getSmallestIntegerContainer()))
            return;
        g.beginTransparencyLayer ((float) shownAlpha);
    }

    auto paintContent = [this, bounds] (juce::Graphics& target)
    {
        juce::Graphics::ScopedSaveState inner (target);
        if (clipsToBounds)
        {
            // Square whole-point bounds clip as a rectangle: the renderer
            // keeps such a clip as rectangles, whose bounds later clips and
            // layers shrink to; a path's clip keeps its first bounds.
            if (cornerRadius <= 0.0 && bounds.getWidth() == std::floor (bounds.getWidth())
                && bounds.getHeight() == std::floor (bounds.getHeight()))
                target.reduceClipRegion (bounds.toNearestInt());
            else
            {
                juce::Path clip;
                clip.addRoundedRectangle (bounds, (float) cornerRadius);
                target.reduceClipRegion (clip);
            }
        }
        const auto drawOwn = [this, bounds, &target]
        {
            const auto fill = presentationBackgroundColour();
            if (! fill.isTransparent())
            {
                target.setColour (fill);
                if (cornerRadius > 0.0)
                    fillRoundedNear (target, bounds.toDouble(), cornerRadius);
                else
                    target.fillRect (bounds);
            }
            draw (target);
        };
        if (children.empty())
        {
            drawOwn();
        }
        else
        {
            juce::Graphics::ScopedSaveState under (target);
            excludeOpaqueSubviews (target);
            drawOwn();
        }
        paintSubviews (target);
        if (borderWidth > 0.0)
        {
            // The stroke lies within the bounds, as a rounded background
            // does: its edge table is kept to the rows around them.
            juce::Graphics::ScopedSaveState stroked (target);
            keepPathFillsNear (target, bounds.toDouble());
            target.setColour (borderColour);
            const auto inset = (float) borderWidth * 0.5f;
            target.drawRoundedRectangle (bounds.reduced (inset), (float) cornerRadius, (float) borderWidth);
        }
    };

    if (mask == nullptr)
    {
        paintContent (g);
    }
    else
    {
        // Content and mask are drawn at the device's scale into images of
        // this view's size; the content keeps the mask's alpha.
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const int w = juce::jmax (1, juce::roundToInt (bounds.getWidth() * scale));
        const int h = juce::jmax (1, juce::roundToInt (bounds.getHeight() * scale));
        juce::Image content (juce::Image::ARGB, w, h, true, juce::SoftwareImageType()),
            maskImage (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        {
            juce::Graphics cg (content);
            cg.addTransform (juce::AffineTransform::scale (scale));
            paintContent (cg);
        }
        {
            juce::Graphics mg (maskImage);
            mg.addTransform (juce::AffineTransform::scale (scale));
            mask->paintTree (mg);
        }
        juce::Image::BitmapData pixels (content, juce::Image::BitmapData::readWrite);
        juce::Image::BitmapData maskPixels (maskImage, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto m = maskPixels.getPixelColour (x, y).getFloatAlpha();
                auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                p->multiplyAlpha (m);
            }
        g.drawImageTransformed (content, juce::AffineTransform::scale (1.0f / scale));
    }

    if (layered)
        g.endTransparencyLayer();
}

void View::fillRoundedNear (juce::Graphics& g, Rect area, double corner) const
{
    juce::Graphics::ScopedSaveState rounded (g);
    const bool near = keepPathFillsNear (g, area);
    // On whole points at a whole scale, the rows between the corners' arcs
    // are covered whole from edge to edge: filled as a rectangle, they are
    // what the path's edge table fills there, and the path is filled in the
    // corners' rows only, through a clip of those rows: its edges in each
    // row are the same, and as long as the clip reaches a pixel past both
    // sides in those rows as in the rest, no edge ends at the clip's right
    // edge. A short fill gains nothing.
    const double scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto whole = [] (double v) { return v == std::floor (v); };
    const double arc = std::min (corner, std::min (area.getWidth(), area.getHeight()) * 0.5);
    const int band = (int) std::ceil (arc);
    const auto path = [&g, area, corner] { g.fillRoundedRectangle (area.toFloat(), (float) corner); };
    if (! near || ! whole (scale) || ! whole (area.getX()) || ! whole (area.getY()) || ! whole (area.getWidth())
        || ! whole (area.getHeight()) || area.getHeight() < 2 * band + 8)
    {
        path();
        return;
    }
    const auto r = area.toNearestInt();
    const auto reaches = [r] (juce::Rectangle<int> clip) { return clip.getX() <= r.getX() - 1 && clip.getRight() >= r.getRight() + 1; };
    const juce::Rectangle<int> top (r.getX() - 1, r.getY() - 1, r.getWidth() + 2, band + 1);
    const juce::Rectangle<int> bottom (r.getX() - 1, r.getBottom() - band, r.getWidth() + 2, band + 1);
    const auto clipOf = [&g] (juce::Rectangle<int> rows) {
        juce::Graphics::ScopedSaveState trial (g);
        g.reduceClipRegion (rows);
        return g.getClipBounds();
    };
    if (! reaches (g.getClipBounds()) || ! reaches (clipOf (top)) || ! reaches (clipOf (bottom)))
    {
        path();
        return;
    }
    for (const auto rows : { top, bottom })
    {
        juce::Graphics::ScopedSaveState corners (g);
        g.reduceClipRegion (rows);
        path();
    }
    g.fillRect (r.withTrimmedTop (band).withTrimmedBottom (band));
}

bool View::keepPathFillsNear (juce::Graphics& g, Rect area) const
{
    // The renderer fills a path in an edge table of the clip's bounds, every
    // row of them built and clipped, where a small rounded fill needs a few.
    // A clip of whole device pixels holding the path with a pixel to spare
    // leaves each edge where it was and every pixel as it was; on whole
    // pixels only, where the clip is a plain rectangle on the device.
    const auto* shownIn = window();
    if (shownIn == nullptr || area.isEmpty())
        return false;
    // A masked view draws its subtree into an image of its own, not the
    // window's pixels.
    juce::AffineTransform toDevice;
    for (const auto* v = this; v->parent != nullptr; v = v->parent)
    {
        if (v->mask != nullptr)
            return false;
        toDevice = toDevice.followedBy (v->transformToParent (true));
    }
    toDevice = toDevice.scaled ((float) shownIn->getScale());
    const double dx = toDevice.getTranslationX(), dy = toDevice.getTranslationY();
    if (! toDevice.isOnlyTranslation() || dx != std::floor (dx) || dy != std::floor (dy))
        return false;
    g.reduceClipRegion (area.getSmallestIntegerContainer().expanded (1));
    return true;
}

void View::clipToDrawnArea (juce::Graphics& g) const
{
    // Only a view drawing nothing but draw() gets here: a clip to its
    // bounds, a background or border would reach past its drawn area.
    const auto* shownIn = window();
    if (shownIn == nullptr || parent == nullptr || ! children.empty() || mask != nullptr || borderWidth > 0.0
        || ! presentationBackgroundColour().isTransparent())
        return;
    const auto area = drawnAreaThrough (transformToParent (true));
    if (! area.has_value())
        return;
    // The superview's coordinates: the device's moved by whole pixels. A
    // masked view draws its subtree into an image of its own.
    juce::AffineTransform toDevice;
    for (const auto* v = parent; v->parent != nullptr; v = v->parent)
    {
        if (v->mask != nullptr)
            return;
        toDevice = toDevice.followedBy (v->transformToParent (true));
    }
    toDevice = toDevice.scaled ((float) shownIn->getScale());
    const double dx = toDevice.getTranslationX(), dy = toDevice.getTranslationY();
    if (! toDevice.isOnlyTranslation() || dx != std::floor (dx) || dy != std::floor (dy))
        return;
    // A pixel of margin: antialiasing reaches the pixels an area touches.
    const auto reach = area->getSmallestIntegerContainer().expanded (1);
    const auto before = g.getClipBounds();
    juce::Rectangle<int> after;
    {
        juce::Graphics::ScopedSaveState trial (g);
        g.reduceClipRegion (reach);
        after = g.getClipBounds();
    }
    // The renderer fills a path in an edge table as wide as the clip's
    // bounds and ends an edge past their right edge a sub-pixel short, in
    // their last column. The narrower clip shows the same where that
    // column is the wider one's, lies right of the drawing, or lies under
    // the views above: each hole paintSubviews cuts for a cover stops a
    // column short of the cover's left edge, so a clip that a hole cuts
    // ends in that column, which the cover paints over.
    const Rect lastColumn (after.getRight() - 1 + dx, after.getY() + dy, 1.0, after.getHeight());
    const bool columnCovered = hiddenArea.context == &g.getInternalContext() && hiddenArea.pixels.containsRectangle (lastColumn);
    if (! (after.isEmpty() || after.getRight() == before.getRight() || after.getRight() > area->getRight() || columnCovered))
        return;
    // A clip of many rectangles (the parts of a turned ring asked for) is
    // taken out of a path's edge table rectangle by rectangle outside them,
    // every row of each again; as a path of whole pixels it is an edge table
    // itself, intersected with the fill's once a row, its levels full inside
    // and none outside. The rectangle first, so that table is the reach's
    // size. The path's right edge then ends a sub-pixel short in the reach's
    // last column, a pixel clear of the drawing, where it changes nothing;
    // not where the clip was narrower than the reach, as the drawing may
    // run on into the clip's last column.
    g.reduceClipRegion (reach);
    if (after.getRight() < before.getRight())
    {
        juce::Path within;
        within.addRectangle (reach);
        g.reduceClipRegion (within);
    }
}

std::function<bool (Rect)> View::coveredAbove (const juce::Graphics& g) const
{
    if (hiddenArea.context != &g.getInternalContext() || hiddenArea.pixels.isEmpty())
        return nullptr;
    juce::AffineTransform toDevice;
    for (const auto* v = this; v->parent != nullptr; v = v->parent)
        toDevice = toDevice.followedBy (v->transformToParent (true));
    toDevice = toDevice.scaled ((float) hiddenArea.scale);
    // A pixel of margin: antialiasing reaches the pixels an area touches.
    // Held for the paint's draw calls, while the cover stays as it is.
    return [toDevice, &pixels = hiddenArea.pixels] (Rect area)
    {
        const auto onDevice = area.transformedBy (toDevice).expanded (1.0);
        // Mostly within one rectangle of the cover; else across several.
        for (const auto& r : pixels)
            if (r.contains (onDevice))
                return true;
        return pixels.getBounds().contains (onDevice) && pixels.containsRectangle (onDevice);
    };
}

std::optional<double> View::opaqueCorners() const
{
    if (hidden || mask != nullptr || presentationAlpha() < 1.0)
        return std::nullopt;
    const double corner = std::max (0.0, cornerRadius.get());
    if (presentationBackgroundColour().isOpaque() || drawsOpaque())
        return corner;
    // A subview whose frame holds the bounds leaves uncovered, within
    // them, only parts of its corners' squares, and those lie within the
    // bounds' corner squares of the same side.
    const auto bounds = presentationFrame().withZeroOrigin();
    std::optional<double> covered;
    for (auto& child : children)
        if (child->presentationTransform().isIdentity() && child->presentationFrame().contains (bounds))
            if (const auto inner = child->opaqueCorners())
                covered = std::min (covered.value_or (*inner), *inner);
    if (covered.has_value() && clipsToBounds)
        covered = std::max (*covered, corner);
    return covered;
}

juce::RectangleList<int> View::opaqueCover (const View& child)
{
    if (! child.presentationTransform().isIdentity())
        return {};
    const auto f = child.presentationFrame();
    const auto worthAClip = [] (Rect inside) { return inside.getWidth() >= kOpaqueCoverSide && inside.getHeight() >= kOpaqueCoverSide; };
    if (! worthAClip (wholePixelsWithin (f)))
        return {};
    const auto corners = child.opaqueCorners();
    if (! corners.has_value())
        return {};
    juce::RectangleList<int> cover;
    // The cross: the bounds narrowed by the corners, and lowered by them.
    for (const auto& [across, down] : { std::pair (*corners, 0.0), std::pair (0.0, *corners) })
    {
        if (const auto inside = wholePixelsWithin (f.reduced (across, down)); worthAClip (inside))
            cover.add (inside.toNearestInt());
        if (*corners <= 0.0)
            break;
    }
    return cover;
}

bool View::treeIsUpright() const
{
    for (auto* v = this; v != nullptr; v = v->parent)
    {
        const auto t = v->presentationTransform();
        if (t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 < 0.0f || t.mat11 < 0.0f)
            return false;
    }
    return true;
}

void View::excludeOpaqueSubviews (juce::Graphics& g) const
{
    bool checkedAxes = false;
    for (auto& child : children)
    {
        const auto cover = opaqueCover (*child);
        if (cover.isEmpty())
            continue;
        if (! checkedAxes)
        {
            if (! treeIsUpright())
                return;
            checkedAxes = true;
        }
        for (const auto& r : cover)
            g.excludeClipRegion (r);
    }
}

void View::paintSubviews (juce::Graphics& g)
{
    const std::vector<std::shared_ptr<View>> shown (children);
    // Subviews above others that cover their bounds opaque, with their
    // index. A row of image views painted as one picture has none of them
    // (no background, no subviews), so no cover lies within a row.
    std::vector<std::pair<std::size_t, juce::RectangleList<int>>> covers;
    for (std::size_t j = 1; j < shown.size(); ++j)
    {
        std::optional<juce::Colour> tint;
        if (shown[j]->stackableImage (tint) != nullptr)
            continue;
        const auto cover = opaqueCover (*shown[j]);
        if (! cover.isEmpty())
            covers.emplace_back (j, cover);
    }
    if (! covers.empty() && ! treeIsUpright())
        covers.clear();
    // The covers on the device (unturned, as the tree is upright).
    juce::AffineTransform toDevice;
    const auto* shownIn = window();
    if (! covers.empty() && shownIn != nullptr)
    {
        for (const auto* v = this; v->parent != nullptr; v = v->parent)
            toDevice = toDevice.followedBy (v->transformToParent (true));
        toDevice = toDevice.scaled ((float) shownIn->getScale());
    }

    for (std::size_t i = 0; i < shown.size();)
    {
        if (covers.empty() || covers.back().first <= i)
        {
            i += paintRow (g, shown, i);
            continue;
        }
        juce::Graphics::ScopedSaveState saved (g);
        const auto hiddenBefore = hiddenArea;
        if (hiddenArea.context != &g.getInternalContext() && shownIn != nullptr)
            hiddenArea = { &g.getInternalContext(), shownIn->getScale(), {} };
        // A cover clear of what the subview draws is left out: each hole
        // costs every path the subview fills.
        const auto drawn = shownIn != nullptr ? shown[i]->shownAreaInWindow() * shownIn->getScale() : Rect();
        for (const auto& [above, cover] : covers)
            if (above > i)
                for (const auto& r : cover)
                {
                    const auto onDevice = r.toDouble().transformedBy (toDevice);
                    if (! drawn.isEmpty() && ! drawn.intersects (onDevice))
                        continue;
                    // Short of the cover's left column: see clipToDrawnArea.
                    g.excludeClipRegion (r.withTrimmedLeft (1));
                    if (hiddenArea.context == &g.getInternalContext())
                        hiddenArea.pixels.add (wholePixelsWithin (onDevice));
                }
        i += paintRow (g, shown, i);
        hiddenArea = hiddenBefore;
    }
}

bool View::landsOnDevicePixels (Rect area, juce::Point<int> pixels) const
{
    const auto* w = window();
    if (w == nullptr)
        return false;
    auto t = juce::AffineTransform::scale ((float) (area.getWidth() / pixels.x), (float) (area.getHeight() / pixels.y))
                 .translated ((float) area.getX(), (float) area.getY());
    for (auto* v = this; v->parent != nullptr; v = v->parent)
        t = t.followedBy (v->transformToParent (true));
    t = t.followedBy (juce::AffineTransform::scale ((float) w->getScale()));
    // The software renderer's own test for a plain copy: a translation (to
    // a small error) by whole pixels, or less than an eighth over them.
    constexpr float tolerance = 0.002f;
    if (std::abs (t.mat01) >= tolerance || std::abs (t.mat10) >= tolerance || std::abs (t.mat00 - 1.0f) >= tolerance
        || std::abs (t.mat11 - 1.0f) >= tolerance)
        return false;
    const auto tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
    return ((tx | ty) & 224) == 0;
}

const Image* View::soleImage (std::optional<juce::Colour>&) const { return nullptr; }

const Image* View::stackableImage (std::optional<juce::Colour>& tint) const
{
    if (hidden || ! children.empty() || mask != nullptr || clipsToBounds || borderWidth > 0.0)
        return nullptr;
    const auto* image = soleImage (tint);
    if (image == nullptr || presentationAlpha() < 1.0 || ! presentationBackgroundColour().isTransparent())
        return nullptr;
    return image;
}

struct View::Composite
{
    std::vector<juce::Image> layers; // held, so they stay the ones compared
    std::vector<float> opacities;
    Image picture;
};

std::size_t View::paintRow (juce::Graphics& g, const std::vector<std::shared_ptr<View>>& siblings, std::size_t index)
{
    auto& first = *siblings[index];
    std::optional<juce::Colour> tint;
    std::vector<std::pair<const Image*, std::optional<juce::Colour>>> row;
    if (const auto* image = first.stackableImage (tint))
    {
        row.emplace_back (image, tint);
        const auto frame = first.presentationFrame();
        const auto turn = first.presentationTransform();
        for (auto i = index + 1; i < siblings.size(); ++i)
        {
            auto& next = *siblings[i];
            tint.reset();
            const auto* nextImage = next.stackableImage (tint);
            if (nextImage == nullptr || next.presentationFrame() != frame || next.getFrame() != first.getFrame()
                || next.presentationTransform() != turn)
                break;
            row.emplace_back (nextImage, tint);
        }
    }
    // Stacked pictures are blended once, so they are only made where the
    // views' pixels are copied: blended before resampling they would differ
    // where the images overlap.
    const auto area = first.getBounds(); // an image view fills its bounds
    const double scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (row.size() < 2 || ! first.landsOnDevicePixels (area, Image::pixelSize (area, scale)))
    {
        first.paintTree (g);
        return 1;
    }

    // What each view would draw, in its place: the same transform, area and
    // device pixels; the picture is those pixels blended in order.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (first.transformToParent (true));
    std::vector<juce::Image> layers;
    std::vector<float> opacities;
    for (const auto& [image, layerTint] : row)
    {
        layers.push_back (image->shownPixels (area, scale, layerTint));
        opacities.push_back (layerTint.has_value() ? layerTint->getFloatAlpha() : 1.0f);
    }
    auto& composite = first.composite;
    const auto same = [&] {
        if (composite == nullptr || composite->layers.size() != layers.size() || composite->opacities != opacities)
            return false;
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (composite->layers[i].getPixelData() != layers[i].getPixelData())
                return false;
        return true;
    };
    if (! same())
    {
        juce::Image picture (juce::Image::ARGB, layers.front().getWidth(), layers.front().getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics pg (picture);
            for (std::size_t i = 0; i < layers.size(); ++i)
            {
                pg.setOpacity (opacities[i]);
                pg.drawImageAt (layers[i], 0, 0);
            }
        }
        composite = std::make_shared<Composite> (Composite { std::move (layers), std::move (opacities), Image (picture, scale) });
    }
    composite->picture.drawIn (g, area, 1.0f, Image::Placement::onDevicePixels);
    return row.size();
}

Rect View::drawnExtent() const
{
    auto extent = presentationFrame().withZeroOrigin();
    if (clipsToBounds)
        return extent;
    for (auto& child : children)
    {
        if (child->hidden || child->presentationAlpha() < 0.01)
            continue;
        const auto inner = child->drawnExtent();
        if (inner.isEmpty())
            continue;
        const auto t = child->transformToParent (true);
        const Point corners[] = { inner.getTopLeft(), inner.getTopRight(), inner.getBottomLeft(), inner.getBottomRight() };
        auto low = apply (t, corners[0]), high = low;
        for (const auto& corner : corners)
        {
            const auto c = apply (t, corner);
            low = { std::min (low.x, c.x), std::min (low.y, c.y) };
            high = { std::max (high.x, c.x), std::max (high.y, c.y) };
        }
        const auto mapped = Rect (low, high);
        if (! mapped.isEmpty())
            extent = extent.isEmpty() ? mapped : extent.getUnion (mapped);
    }
    return extent;
}

// Hit testing -----------------------------------------------------------------

View* View::hitTest (Point p)
{
    if (hidden || alpha < 0.01 || ! userInteractionEnabled)
        return nullptr;
    const bool inside = pointInside (p);
    if (clipsToBounds && ! inside)
        return nullptr;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        auto& child = *it;
        const auto local = apply (child->transformToParent (false).inverted(), p);
        if (auto* hit = child->hitTest (local))
            return hit;
    }
    return inside ? this : nullptr;
}

bool View::pointInside (Point p)
{
    return p.x >= 0.0 && p.y >= 0.0 && p.x < frame.getWidth() && p.y < frame.getHeight();
}

juce::AffineTransform View::transformToWindow() const
{
    juce::AffineTransform t;
    for (auto* v = this; v != nullptr && v->parent != nullptr; v = v->parent)
        t = t.followedBy (v->transformToParent (false));
    return t;
}

Point View::convertPointTo (Point p, const View* other) const
{
    const auto inWindow = apply (transformToWindow(), p);
    if (other == nullptr)
        return inWindow;
    return apply (other->transformToWindow().inverted(), inWindow);
}

Point View::convertPointFrom (Point p, const View* other) const
{
    const auto inWindow = other == nullptr ? p : apply (other->transformToWindow(), p);
    return apply (transformToWindow().inverted(), inWindow);
}

Rect View::convertRectTo (Rect r, const View* other) const
{
    const Point corners[] = { r.getTopLeft(), r.getTopRight(), r.getBottomLeft(), r.getBottomRight() };
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i)
    {
        const auto c = convertPointTo (corners[i], other);
        minX = i == 0 ? c.x : std::min (minX, c.x);
        maxX = i == 0 ? c.x : std::max (maxX, c.x);
        minY = i == 0 ? c.y : std::min (minY, c.y);
        maxY = i == 0 ? c.y : std::max (maxY, c.y);
    }
    return { minX, minY, maxX - minX, maxY - minY };
}

// Touches ---------------------------------------------------------------------

void View::touchesBegan (const TouchSet& touches) { if (parent != nullptr) parent->touchesBegan (touches); }
void View::touchesMoved (const TouchSet& touches) { if (parent != nullptr) parent->touchesMoved (touches); }
void View::touchesEnded (const TouchSet& touches) { if (parent != nullptr) parent->touchesEnded (touches); }
void View::touchesCancelled (const TouchSet& touches) { if (parent != nullptr) parent->touchesCancelled (touches); }

void View::addGestureRecognizer (std::shared_ptr<GestureRecognizer> recognizer)
{
    if (recognizer == nullptr)
        return;
    recognizer->attachedView = this;
    recognizers.push_back (std::move (recognizer));
}

void View::removeGestureRecognizer (GestureRecognizer* recognizer)
{
    recognizers.erase (std::remove_if (recognizers.begin(), recognizers.end(),
                                       [recognizer] (auto& r) { return r.get() == recognizer; }),
                       recognizers.end());
}

ViewController* View::parentViewController() const
{
    for (auto* v = parent; v != nullptr; v = v->parent)
        if (v->controller != nullptr)
            return v->controller;
    return nullptr;
}

// Animations ------------------------------------------------------------------

void View::animate (double duration, double delay, Curve curve, const std::function<void()>& animations,
                    std::function<void (bool)> completion)
{
    Animator::shared().run (duration, delay, curve, animations, std::move (completion));
}

void View::removeAllAnimations() { Animator::shared().removeAll (*this, false); }
bool View::hasAnimations() const { return Animator::shared().has (*this); }

Rect View::presentationFrame() const
{
    Animator::Values v;
    return Animator::shared().current (*this, Animator::Property::frame, v) ? frameFrom (v) : frame;
}

double View::presentationAlpha() const
{
    Animator::Values v;
    return Animator::shared().current (*this, Animator::Property::alpha, v) ? v[0] : alpha;
}

juce::Colour View::presentationBackgroundColour() const
{
    Animator::Values v;
    return Animator::shared().current (*this, Animator::Property::background, v) ? colourFrom (v) : background;
}

juce::AffineTransform View::presentationTransform() const
{
    Animator::Values v;
    return Animator::shared().current (*this, Animator::Property::transform, v) ? transformFrom (v) : transform;
}

} // namespace ui
