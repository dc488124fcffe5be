#pragma once

#include "Drawn.h"
#include "Geometry.h"
#include "Touch.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui
{

class GestureRecognizer;
class Image;
class ViewController;
class Window;

// A rectangle on the screen with its subviews, drawn and hit-tested by the
// window it belongs to. Frames are exact doubles in the superview's
// coordinates; a view's own drawing is in its bounds ((0, 0) at its top-left
// corner). Nothing clips a subview to its superview unless clipsToBounds is
// set, so overlays and markers may draw and take touches outside their
// parent, as long as the parent's hit test reaches them.
//
// The superview owns its subviews (shared pointers, so a screen may keep its
// own reference as well).
//
// Threads: the main thread only.
class View : public std::enable_shared_from_this<View>
{
public:
    explicit View (Rect frame = {});
    virtual ~View();

    View (const View&) = delete;
    View& operator= (const View&) = delete;

    // Geometry. The transform turns the view about its centre.
    Rect getFrame() const { return frame; }
    virtual void setFrame (Rect newFrame);
    Rect getBounds() const { return { 0.0, 0.0, frame.getWidth(), frame.getHeight() }; }
    Point getCenter() const { return frame.getCentre(); }
    void setCenter (Point centre);
    juce::AffineTransform getTransform() const { return transform; }
    void setTransform (const juce::AffineTransform& newTransform);

    // Frame accessors; each setter keeps the other components.
    Point origin() const { return frame.getPosition(); }
    void setOrigin (Point p) { setFrame (frame.withPosition (p)); }
    double x() const { return frame.getX(); }
    void setX (double value) { setFrame (frame.withX (value)); }
    double left() const { return x(); }
    double y() const { return frame.getY(); }
    void setY (double value) { setFrame (frame.withY (value)); }
    double top() const { return y(); }
    Size size() const { return { frame.getWidth(), frame.getHeight() }; }
    void setSize (Size s) { setFrame (frame.withSize (s.width, s.height)); }
    double width() const { return frame.getWidth(); }
    void setWidth (double value) { setFrame (frame.withWidth (value)); }
    double height() const { return frame.getHeight(); }
    void setHeight (double value) { setFrame (frame.withHeight (value)); }
    double right() const { return frame.getX() + frame.getWidth(); }
    double bottom() const { return frame.getY() + frame.getHeight(); }

    // The tree.
    void addSubview (std::shared_ptr<View> view);
    void insertSubview (std::shared_ptr<View> view, int index);
    void removeFromSuperview();
    void bringSubviewToFront (View* view);
    View* superview() const { return parent; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return children; }
    Window* window() const;
    bool isDescendantOf (const View* other) const;

    // Identity: a number and a text, found anywhere in the subtree.
    int tag = 0;
    juce::String identifier;
    View* viewWithTag (int wanted);
    View* viewWithIdentifier (const juce::String& wanted);

    // Appearance.
    bool isHidden() const { return hidden; }
    void setHidden (bool shouldBeHidden);
    double getAlpha() const { return alpha; }
    void setAlpha (double newAlpha);
    juce::Colour getBackgroundColour() const { return background; }
    void setBackgroundColour (juce::Colour colour);
    // What these draw: writing one repaints the view.
    Drawn<bool> clipsToBounds { this, false };
    Drawn<double> cornerRadius { this, 0.0 };
    Drawn<double> borderWidth { this, 0.0 };
    Drawn<juce::Colour> borderColour { this, juce::Colours::black };
    bool userInteractionEnabled = true;

    // A mask: only where the mask view draws (by its alpha) does this view
    // show. The mask is in this view's bounds coordinates and has no superview.
    void setMask (std::shared_ptr<View> maskView);
    View* getMask() const { return mask.get(); }

    // Drawing in bounds coordinates, before the subviews.
    virtual void draw (juce::Graphics& g);
    void setNeedsDisplay();
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews() {}

    // Paints this view and its subtree; `g` is in the superview's coordinates.
    // A translucent view's subtree is drawn into a layer as large as what it
    // covers: its bounds and its shown subviews' (its bounds alone when it
    // clips), so nothing of a translucent view draws outside that area.
    void paintTree (juce::Graphics& g);
    // That area, in bounds coordinates, as drawing shows it now.
    Rect drawnExtent() const;
    // Whether pixels of `pixels` filling `area` (bounds coordinates), painted
    // in this view's window as it shows now, land one on one device pixel
    // each: the renderer then copies them rather than resampling.
    bool landsOnDevicePixels (Rect area, juce::Point<int> pixels) const;

    // Hit testing; points in this view's bounds coordinates. Hidden views,
    // views with alpha below 0.01 and views that take no interaction (with
    // their subtrees) are never hit.
    virtual View* hitTest (Point p);
    virtual bool pointInside (Point p);

    // From this view's bounds coordinates to the window's, and between views
    // (null: the window).
    juce::AffineTransform transformToWindow() const;
    Point convertPointTo (Point p, const View* other) const;
    Point convertPointFrom (Point p, const View* other) const;
    Rect convertRectTo (Rect r, const View* other) const;

    // Touches; the default passes them up the responder chain.
    virtual void touchesBegan (const TouchSet& touches);
    virtual void touchesMoved (const TouchSet& touches);
    virtual void touchesEnded (const TouchSet& touches);
    virtual void touchesCancelled (const TouchSet& touches);
    // A mouse wheel turned over the view by `deltaY` points (positive moves
    // the content up, as a drag upwards does); true when the view scrolled
    // for it, else the wheel goes on to the superview.
    virtual bool scrollWheelMoved (double deltaY) { juce::ignoreUnused (deltaY); return false; }

    void addGestureRecognizer (std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer (GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers; }

    // The view controller whose view this is, if any, and the first view
    // controller up the responder chain.
    ViewController* viewController() const { return controller; }
    ViewController* parentViewController() const;

    // Animations: properties set inside `animations` (frame, centre, alpha,
    // background colour, transform) move from their shown values to the new
    // ones over `duration` seconds of the clock. The model values change at
    // once; drawing shows the moving ones. `completion` gets true when every
    // animation of the call ran to its end, false when one was removed.
    enum class Curve { easeInOut, easeIn, easeOut, linear };
    static void animate (double duration, double delay, Curve curve, const std::function<void()>& animations,
                         std::function<void (bool finished)> completion = {});
    static void animate (double duration, const std::function<void()>& animations,
                         std::function<void (bool finished)> completion = {})
    {
        animate (duration, 0.0, Curve::easeInOut, animations, std::move (completion));
    }
    // Ends every animation of this view (not its subviews) at its model value.
    void removeAllAnimations();
    bool hasAnimations() const;

    // What drawing shows now (the model values when nothing animates).
    Rect presentationFrame() const;
    double presentationAlpha() const;
    juce::Colour presentationBackgroundColour() const;
    juce::AffineTransform presentationTransform() const;

    // Class name for tree dumps.
    virtual juce::String typeName() const { return "View"; }
    // Extra text for tree dumps (a title, a value).
    virtual juce::String describe() const { return {}; }

protected:
    // A view whose whole drawing is one image filling its bounds gives it
    // here, with the tint it is drawn in (none: drawn as it is); others give
    // null. Siblings in a row that give one, with one frame and transform,
    // fully opaque, without subviews, background, border, clip or mask, are
    // drawn as one picture: their images composited once into a picture of
    // the device size, kept while the images, tints and size stay.
    virtual const Image* soleImage (std::optional<juce::Colour>& tint) const;
    // Whether draw() alone covers the bounds with opaque pixels, as it
    // stands now, outside the squares of the rounded corners (cornerRadius
    // wide; all of them without round corners): views drawn under it are
    // then hidden there.
    virtual bool drawsOpaque() const { return false; }
    // Where draw() alone can put pixels when the bounds are shown through
    // `toSuperview`: the area in the superview's coordinates; none when it
    // may draw anywhere in its bounds. A turned outline gives its own
    // bounds, tighter than the turned bounds' around it.
    virtual std::optional<Rect> drawnAreaThrough (const juce::AffineTransform& toSuperview) const
    {
        juce::ignoreUnused (toSuperview);
        return std::nullopt;
    }
    // The same in a few rectangles, in the coordinates `toWindow` takes the
    // bounds to, each row of `band` units (a band starting at a whole
    // multiple of it) holding the runs that draw() can put pixels in, with
    // `margin` around them: a turned ring gives its two sides in each band
    // rather than the square across it. None when unknown.
    virtual std::optional<std::vector<Rect>> drawnPartsThrough (const juce::AffineTransform& toWindow, double band, double margin) const
    {
        juce::ignoreUnused (toWindow, band, margin);
        return std::nullopt;
    }

    // While a paint into `g` leaves out what opaque views above this one
    // cover: whether an area (this view's bounds coordinates, turned as
    // shown) lies wholly in that cover, none of its pixels shown. Null when
    // nothing is left out.
    std::function<bool (Rect)> coveredAbove (const juce::Graphics& g) const;

    // Whether no view from here up turns or mirrors its tree (an excluded
    // area would have soft edges, an image is resampled turned).
    bool treeIsUpright() const;
    // Before a path fill lying within `area` (bounds coordinates, the
    // graphics' current ones): reduces the clip to the whole device pixels
    // around it, where that changes no pixel.
    // Whether it did (the area then lies on whole device pixels' rows and
    // columns up to its fractions).
    bool keepPathFillsNear (juce::Graphics& g, Rect area) const;
    // Fills `area` (bounds coordinates) rounded by `corner` in the
    // graphics' colour, every pixel as fillRoundedRectangle fills it
    // through the whole clip; the state of `g` is kept.
    void fillRoundedNear (juce::Graphics& g, Rect area, double corner) const;

    // Called by the window when it becomes or stops being this view's window.
    virtual void movedToWindow() {}
    virtual void willMoveToSuperview (View* newSuperview) { juce::ignoreUnused (newSuperview); }
    // Called on the superview before one of its subviews leaves it.
    virtual void willRemoveSubview (View* subview) { juce::ignoreUnused (subview); }

private:
    friend class ViewController;
    friend class Window;
    friend class Animator;

    void setParent (View* newParent);
    View* findInSubtree (const std::function<bool (const View&)>& matches);
    juce::AffineTransform transformToParent (bool presentation) const;
    void notifyWindowChanged();
    // Paints siblings[index], or the row of image views starting there as
    // one picture; the number of siblings painted.
    static std::size_t paintRow (juce::Graphics& g, const std::vector<std::shared_ptr<View>>& siblings, std::size_t index);
    const Image* stackableImage (std::optional<juce::Colour>& tint) const;
    // Takes out of the clip, for this view's background and drawing, the
    // inside of each shown subview that fills its bounds opaque (outside
    // its rounded corners), untouched by a transform: whatever is drawn
    // there is covered. Only whole device pixels inside such a subview go
    // (the renderer keeps the largest whole rectangle within), so the edges
    // blend as they did.
    void excludeOpaqueSubviews (juce::Graphics& g) const;
    // Paints the subviews in order; each one's subtree is clipped, in the
    // same way, to what the opaque subviews above it leave showing, and a
    // view whose shown area lies wholly in that cover is not painted.
    void paintSubviews (juce::Graphics& g);
    // Narrows the clip (`g` in the superview's coordinates) to where this
    // view's drawing can reach, when the drawing tells that area
    // (drawnAreaThrough) and the renderer shows the same pixels through the
    // narrower clip.
    void clipToDrawnArea (juce::Graphics& g) const;
    // What the view and its subtree draw, as shown, in window points, with
    // a margin for strokes and antialiasing on the edges; empty for none.
    Rect shownAreaInWindow() const;
    // The same as the rectangles a repaint of the view asks for: for a view
    // drawing nothing but draw() that tells its parts (drawnPartsThrough),
    // those; else the shown area.
    std::vector<Rect> shownPartsInWindow() const;
    // Whether this view, as shown, covers its bounds with opaque pixels
    // outside the squares of some rounded corners: their side (points), or
    // none. An opaque background (its own corners) or drawing, or an
    // unturned subview covering the bounds so (its corners, or the clip's
    // when this view clips to round corners); fully shown, without mask.
    std::optional<double> opaqueCorners() const;
    // The whole pixels (this view's bounds coordinates) that `child` covers
    // opaque, where that is worth a clip: the child's bounds less the
    // squares of its corners, as the two rectangles of that cross (one
    // when square); empty otherwise.
    static juce::RectangleList<int> opaqueCover (const View& child);
    // Subviews narrower or lower than this (points) are not worth a clip.
    static constexpr int kOpaqueCoverSide = 32;
    struct Composite;

    Rect frame;
    // The window areas (points) its last repaint request covered.
    std::vector<Rect> lastRepaintParts;
    juce::AffineTransform transform;
    double alpha = 1.0;
    juce::Colour background = juce::Colours::transparentBlack;
    bool hidden = false;
    bool needsLayout = true;
    View* parent = nullptr;
    ViewController* controller = nullptr;
    std::vector<std::shared_ptr<View>> children;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    std::shared_ptr<View> mask;
    std::shared_ptr<Composite> composite; // the picture of the row this view starts
};

} // namespace ui
