#include "Image.h"

#include "ImageRecipes.h"
#include "OutlineRecorder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace ui
{
namespace
{
// Alpha levels an outline's fill may differ from the recipe's pixels by:
// anti-aliased edges of separate fills meeting in one pixel blend a little
// differently from one fill's.
constexpr int kOutlineTolerance = 16;

struct Entry
{
    Size size;
    Image::Recipe recipe;
};

std::map<juce::String, Entry>& registry()
{
    static std::map<juce::String, Entry> entries;
    static bool filled = false;
    if (! filled)
    {
        filled = true;
        registerImageRecipes();
    }
    return entries;
}
} // namespace

Image::Image (Size size, Recipe drawing)
    : pointSize (size), recipe (std::move (drawing)), raster (std::make_shared<Raster>())
{
}

Image::Image (juce::Image image, double scale)
    : pointSize { image.getWidth() / scale, image.getHeight() / scale }, pixels (std::move (image)),
      raster (std::make_shared<Raster>())
{
}

Image Image::named (const juce::String& name)
{
    auto& entries = registry();
    auto found = entries.find (name);
    if (found == entries.end())
        return {};
    return Image (found->second.size, found->second.recipe);
}

void Image::registerNamed (const juce::String& name, Size size, Recipe drawing)
{
    registry()[name] = Entry { size, std::move (drawing) };
}

juce::StringArray Image::registeredNames()
{
    juce::StringArray names;
    for (auto& [name, entry] : registry())
        names.add (name);
    return names;
}

void Image::drawIn (juce::Graphics& g, Rect area, float alpha, Placement placement) const
{
    if (isNull() || area.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    drawPixels (g, area, std::nullopt, alpha, placement);
}

void Image::drawTintedIn (juce::Graphics& g, Rect area, juce::Colour tint, Placement placement, const std::function<bool (Rect)>& covered) const
{
    if (isNull() || area.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    drawPixels (g, area, tint.withAlpha ((juce::uint8) 255), tint.getFloatAlpha(), placement, covered);
}

juce::Point<int> Image::pixelSize (Rect area, double scale)
{
    return { std::max (1, juce::roundToInt (area.getWidth() * scale)), std::max (1, juce::roundToInt (area.getHeight() * scale)) };
}

void Image::drawPixels (juce::Graphics& g, Rect area, std::optional<juce::Colour> tint, float alpha, Placement placement,
                        const std::function<bool (Rect)>& covered) const
{
    const auto size = pixelSize (area, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int w = size.x, h = size.y;
    if (placement == Placement::turned && recipe != nullptr)
    {
        if (const auto* outline = outlineOf (area, w, h))
        {
            // A template's alpha is its outline colour's; the tint gives the colour.
            const auto colour = raster->outline.colour;
            g.setColour ((tint.has_value() ? tint->withAlpha (colour.getAlpha()) : colour).withMultipliedAlpha (alpha));
            const auto place = juce::AffineTransform::translation ((float) area.getX(), (float) area.getY());
            if (covered == nullptr)
            {
                g.fillPath (*outline, place);
                return;
            }
            // A closed part adds to each row it crosses as much as it takes
            // away: outside its bounds the fill is the same without it.
            juce::Path shown;
            shown.setUsingNonZeroWinding (false);
            bool whole = true;
            for (const auto& [part, bounds] : raster->outline.parts)
            {
                if (covered (bounds.toDouble().translated (area.getX(), area.getY())))
                    whole = false;
                else
                    shown.addPath (part);
            }
            g.fillPath (whole ? *outline : shown, place);
            return;
        }
    }
    auto& shown = shownFor (area, w, h);
    g.setOpacity (alpha);
    const bool onDevicePixels = placement == Placement::onDevicePixels;
    // Both callers save the state. The software renderer turns the whole
    // clip region into an edge table to draw a transformed or tinted image:
    // clipped to the image's own area first, that table is the image's size
    // rather than the window's.
    // A tint is drawn from a tinted copy of the pixels: filling the brush
    // through the image's alpha would make the renderer build an edge table
    // with an edge for every pixel of every line, on every paint.
    g.reduceClipRegion (area.getSmallestIntegerContainer().expanded (1));
    // The renderer blends every pixel of the image, transparent ones too:
    // clipped to where the pixels hold anything (with a margin of whole
    // pixels, so what is cut off is transparent), a ring or a round picture
    // costs its drawn part only. Only for a copy of the pixels: resampling
    // splits its lines where the clip does, which moves its rounding.
    if (const auto* drawn = onDevicePixels ? coverageOf (shown) : nullptr)
    {
        // A path of whole-pixel rectangles: the renderer turns it into one
        // edge table, where a list of as many rectangles would be subtracted
        // from the image's area one by one.
        auto& coverage = shown.coverage;
        if (coverage.pathArea != area || coverage.pathWidth != w || coverage.pathHeight != h)
        {
            const double sx = area.getWidth() / w, sy = area.getHeight() / h;
            coverage.path.clear();
            for (const auto& r : *drawn)
                coverage.path.addRectangle ((float) (area.getX() + r.getX() * sx), (float) (area.getY() + r.getY() * sy),
                                            (float) (r.getWidth() * sx), (float) (r.getHeight() * sy));
            coverage.pathArea = area;
            coverage.pathWidth = w;
            coverage.pathHeight = h;
        }
        g.reduceClipRegion (coverage.path);
    }
    g.drawImageTransformed (tint.has_value() ? tintedCopy (shown, *tint) : shown.pixels,
                            juce::AffineTransform::scale ((float) (area.getWidth() / w), (float) (area.getHeight() / h))
                                .translated ((float) area.getX(), (float) area.getY()),
                            false);
}

namespace
{
// The subpaths of `path`, each closed, with their bounds.
std::vector<std::pair<juce::Path, juce::Rectangle<float>>> closedParts (const juce::Path& path)
{
    std::vector<std::pair<juce::Path, juce::Rectangle<float>>> parts;
    juce::Path part;
    juce::Point<float> start;
    bool started = false;
    // After a close, the next segment starts where the closed one did.
    const auto from = [&] {
        if (! std::exchange (started, true))
            part.startNewSubPath (start);
    };
    const auto finish = [&] {
        if (started && ! part.isEmpty())
        {
            part.closeSubPath();
            parts.emplace_back (part, part.getBounds());
        }
        part.clear();
        started = false;
    };
    for (juce::Path::Iterator i (path); i.next();)
    {
        using Type = juce::Path::Iterator::PathElementType;
        switch (i.elementType)
        {
            case Type::startNewSubPath:
                finish();
                start = { i.x1, i.y1 };
                from();
                break;
            case Type::lineTo: from(); part.lineTo (i.x1, i.y1); break;
            case Type::quadraticTo: from(); part.quadraticTo (i.x1, i.y1, i.x2, i.y2); break;
            case Type::cubicTo: from(); part.cubicTo (i.x1, i.y1, i.x2, i.y2, i.x3, i.y3); break;
            case Type::closePath: finish(); break;
        }
    }
    finish();
    return parts;
}
} // namespace

const juce::Path* Image::outlineOf (Rect area, int width, int height) const
{
    auto& kept = raster->outline;
    const Size points { area.getWidth(), area.getHeight() };
    if (kept.checked && kept.points == points)
        return kept.path.has_value() ? &*kept.path : nullptr;
    kept = {};
    kept.checked = true;
    kept.points = points;

    // Recorded on the area the pixels were drawn for: a recipe may draw
    // otherwise for another shape of area.
    const auto drawing = area.withZeroOrigin().toFloat();
    const auto& shown = shownFor (area, width, height);
    const float sx = (float) (width / area.getWidth()), sy = (float) (height / area.getHeight());
    // Strokes are flattened as finely as in the pixels it is checked on.
    OutlineRecorder recorder (drawing, std::max (sx, sy));
    {
        juce::Graphics g (recorder);
        recipe (g, drawing);
    }
    auto outline = recorder.outline();
    if (! outline.has_value() || shown.pixels.getFormat() != juce::Image::ARGB)
        return nullptr;

    // The outline filled at the size of the drawing must show its alpha:
    // fills that overlap would cancel under the even-odd rule.
    juce::Image filled (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (filled);
        g.setColour (outline->colour);
        g.fillPath (outline->path, juce::AffineTransform::scale (sx, sy));
    }
    const juce::Image::BitmapData a (filled, juce::Image::BitmapData::readOnly), b (shown.pixels, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (std::abs ((int) a.getPixelColour (x, y).getAlpha() - (int) b.getPixelColour (x, y).getAlpha()) > kOutlineTolerance)
                return nullptr;
    kept.path = std::move (outline->path);
    kept.colour = outline->colour;
    kept.parts = closedParts (*kept.path);
    return &*kept.path;
}

const juce::Path* Image::keptOutline (Rect area) const
{
    if (recipe == nullptr || raster == nullptr)
        return nullptr;
    const auto& kept = raster->outline;
    if (! kept.checked || kept.points != Size { area.getWidth(), area.getHeight() } || ! kept.path.has_value())
        return nullptr;
    return &*kept.path;
}

const Image::Raster::Outline::Reach* Image::keptReach (Rect area, const juce::AffineTransform& t, bool inBands, double band, double margin) const
{
    for (const auto& r : raster->outline.reaches)
        if (r.area == area && r.t == t && r.inBands == inBands && (! inBands || (r.band == band && r.margin == margin)))
            return &r;
    return nullptr;
}

Image::Raster::Outline::Reach& Image::newReach() const
{
    auto& outline = raster->outline;
    auto& r = outline.reaches[outline.nextReach];
    outline.nextReach = (outline.nextReach + 1) % outline.reaches.size();
    return r;
}

std::optional<Rect> Image::keptOutlineBounds (Rect area, const juce::AffineTransform& t) const
{
    const auto* outline = keptOutline (area);
    if (outline == nullptr)
        return std::nullopt;
    if (const auto* kept = keptReach (area, t, false, 0.0, 0.0))
        return kept->bounds;
    auto& reach = newReach();
    reach = {};
    reach.area = area;
    reach.t = t;
    reach.bounds = flattenedBounds (*outline, area, t);
    return reach.bounds;
}

Rect Image::flattenedBounds (const juce::Path& outline, Rect area, const juce::AffineTransform& t)
{
    // The points the renderer's edges run through: a curve's control
    // points lie off it, most of all turned.
    juce::PathFlatteningIterator edges (outline, juce::AffineTransform::translation ((float) area.getX(), (float) area.getY()).followedBy (t));
    if (! edges.next())
        return Rect();
    float left = edges.x1, right = edges.x1, top = edges.y1, bottom = edges.y1;
    do
    {
        left = std::min ({ left, edges.x1, edges.x2 });
        right = std::max ({ right, edges.x1, edges.x2 });
        top = std::min ({ top, edges.y1, edges.y2 });
        bottom = std::max ({ bottom, edges.y1, edges.y2 });
    } while (edges.next());
    return Rect ((double) left, (double) top, (double) right - left, (double) bottom - top);
}

std::optional<std::vector<Rect>> Image::keptOutlineParts (Rect area, const juce::AffineTransform& t, double band, double margin) const
{
    const auto* outline = keptOutline (area);
    if (outline == nullptr || band <= 0.0)
        return std::nullopt;
    if (const auto* kept = keptReach (area, t, true, band, margin))
        return kept->parts;
    struct Edge
    {
        double x1, y1, x2, y2;
    };
    auto& flat = raster->outline.flatEdges;
    if (flat.empty())
        for (juce::PathFlatteningIterator i (*outline); i.next();)
            flat.push_back ({ i.x1, i.y1, i.x2, i.y2 });
    const auto place = juce::AffineTransform::translation ((float) area.getX(), (float) area.getY()).followedBy (t);
    const auto apply = [&place] (float x, float y) {
        return std::pair ((double) (place.mat00 * x + place.mat01 * y + place.mat02), (double) (place.mat10 * x + place.mat11 * y + place.mat12));
    };
    std::vector<Edge> edges;
    edges.reserve (flat.size());
    double top = std::numeric_limits<double>::max(), bottom = std::numeric_limits<double>::lowest();
    for (const auto& f : flat)
    {
        const auto [x1, y1] = apply (f[0], f[1]);
        const auto [x2, y2] = apply (f[2], f[3]);
        edges.push_back ({ x1, y1, x2, y2 });
        top = std::min ({ top, y1, y2 });
        bottom = std::max ({ bottom, y1, y2 });
    }
    auto& reach = newReach();
    reach = {};
    reach.inBands = true;
    reach.area = area;
    reach.t = t;
    reach.band = band;
    reach.margin = margin;
    auto& parts = reach.parts;
    if (edges.empty())
        return parts;

    // Band k holds the rows from (first + k) * band; what lies within the
    // margin above or below it counts in it too, so its runs hold every
    // pixel the fill touches in its rows.
    const auto first = (std::int64_t) std::floor ((top - margin) / band);
    const auto count = (std::size_t) ((std::int64_t) std::floor ((bottom + margin) / band) - first + 1);
    struct Band
    {
        std::vector<std::pair<double, double>> runs;
        std::vector<std::pair<double, int>> crossings; // of the band's top row (with the margin), with their direction
    };
    std::vector<Band> bands (count);
    const auto reachTop = [&] (std::size_t k) { return (double) (first + (std::int64_t) k) * band - margin; };
    for (const auto& e : edges)
    {
        const double low = std::min (e.y1, e.y2), high = std::max (e.y1, e.y2);
        const auto from = (std::size_t) std::max<std::int64_t> (0, (std::int64_t) std::floor ((low - margin) / band) - first);
        const auto to = (std::size_t) std::min<std::int64_t> ((std::int64_t) count - 1, (std::int64_t) std::floor ((high + margin) / band) - first);
        for (auto k = from; k <= to; ++k)
        {
            const double y0 = reachTop (k), y1 = y0 + band + 2.0 * margin;
            // The part of the edge within the band's rows: its columns.
            double xa = e.x1, xb = e.x2;
            if (high > low)
            {
                const auto xAt = [&e] (double y) { return e.x1 + (e.x2 - e.x1) * (y - e.y1) / (e.y2 - e.y1); };
                xa = xAt (std::clamp (y0, low, high));
                xb = xAt (std::clamp (y1, low, high));
            }
            bands[k].runs.emplace_back (std::min (xa, xb), std::max (xa, xb));
            // Crossing the top row, as a scan line meets it: [low, high).
            if (low <= y0 && y0 < high)
                bands[k].crossings.emplace_back (e.x1 + (e.x2 - e.x1) * (y0 - e.y1) / (e.y2 - e.y1), e.y2 > e.y1 ? 1 : -1);
        }
    }
    // Inside the band a point the fill covers either lies on an edge's part
    // in it or, going straight up, stays inside to the top row: the runs of
    // the edges and the top row's inside hold all of it.
    const bool nonZero = outline->isUsingNonZeroWinding();
    for (std::size_t k = 0; k < count; ++k)
    {
        auto& b = bands[k];
        std::sort (b.crossings.begin(), b.crossings.end());
        int winding = 0;
        for (std::size_t c = 0; c + 1 < b.crossings.size(); ++c)
        {
            winding += nonZero ? b.crossings[c].second : 1;
            if (nonZero ? winding != 0 : (winding & 1) != 0)
                b.runs.emplace_back (b.crossings[c].first, b.crossings[c + 1].first);
        }
        if (b.runs.empty())
            continue;
        std::sort (b.runs.begin(), b.runs.end());
        const double y = reachTop (k) + margin;
        auto run = b.runs.front();
        const auto add = [&] { parts.push_back (Rect (run.first - margin, y, run.second - run.first + 2.0 * margin, band)); };
        for (const auto& next : b.runs)
        {
            // Runs closer than two margins are one: their rectangles would touch.
            if (next.first <= run.second + 2.0 * margin)
                run.second = std::max (run.second, next.second);
            else
            {
                add();
                run = next;
            }
        }
        add();
    }
    return parts;
}

const juce::Image& Image::shownPixels (Rect area, double scale, std::optional<juce::Colour> tint) const
{
    const auto size = pixelSize (area, scale);
    auto& shown = shownFor (area, size.x, size.y);
    return tint.has_value() ? tintedCopy (shown, tint->withAlpha ((juce::uint8) 255)) : shown.pixels;
}

namespace
{
// The rectangles outside which `image` is fully transparent: its rows in
// bands, each band's columns that hold a pixel other than zero (a
// premultiplied pixel of alpha 0 may still add colour), in runs
// (gaps of a few pixels kept), widened by a margin (past the image's edges
// too, so the clip never meets them). None when they leave less than an
// eighth of the image out: the clip costs an edge table of the image's rows,
// a fraction of what blending a row costs, so a round picture, whose square's
// corners the rectangles cut off by some 15 %, is worth one.
juce::RectangleList<int> measureCoverage (const juce::Image& image)
{
    constexpr int kBandRows = 8, kKeptGap = 16, kMargin = 3;
    const int w = image.getWidth(), h = image.getHeight();
    juce::RectangleList<int> drawn;
    if (image.getFormat() != juce::Image::ARGB || (std::int64_t) w * h < 64 * 64)
        return drawn;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    std::vector<char> used ((size_t) w);
    for (int top = 0; top < h; top += kBandRows)
    {
        const int bottom = std::min (h, top + kBandRows);
        std::fill (used.begin(), used.end(), 0);
        for (int y = top; y < bottom; ++y)
        {
            const auto* line = data.getLinePointer (y);
            for (int x = 0; x < w; ++x)
                if (reinterpret_cast<const juce::PixelARGB*> (line + x * data.pixelStride)->getNativeARGB() != 0)
                    used[(size_t) x] = 1;
        }
        for (int x = 0; x < w;)
        {
            if (! used[(size_t) x])
            {
                ++x;
                continue;
            }
            int end = x + 1;
            for (int gap = 0; end < w && gap <= kKeptGap; ++end)
                gap = used[(size_t) end] ? 0 : gap + 1;
            while (! used[(size_t) (end - 1)])
                --end;
            drawn.add (juce::Rectangle<int> (x, top, end - x, bottom - top).expanded (kMargin));
            x = end;
        }
    }
    std::int64_t area = 0;
    for (const auto& r : drawn)
        area += (std::int64_t) r.getWidth() * r.getHeight();
    if (area * 8 > (std::int64_t) w * h * 7)
        drawn.clear();
    return drawn;
}
} // namespace

const juce::RectangleList<int>* Image::coverageOf (Shown& shown)
{
    auto& coverage = shown.coverage;
    if (coverage.draws < 2 && ++coverage.draws == 2)
        coverage.drawn = measureCoverage (shown.pixels);
    return coverage.drawn.isEmpty() ? nullptr : &coverage.drawn;
}

const juce::Image& Image::tintedCopy (Shown& shown, juce::Colour tint)
{
    for (const auto& entry : shown.tinted)
        if (entry.tint == tint && entry.pixels.isValid())
            return entry.pixels;

    const auto& source = shown.pixels;
    juce::Image copy (juce::Image::ARGB, source.getWidth(), source.getHeight(), false, juce::SoftwareImageType());
    {
        // Each pixel becomes the tint at the source pixel's alpha,
        // premultiplied: one of 256 pixels, made once. Read and written
        // through the pixel formats' own accessors, so any source format
        // gives its alpha (an opaque one 255).
        std::array<juce::PixelARGB, 256> tinted;
        for (int a = 0; a < 256; ++a)
            tinted[(size_t) a] = tint.withAlpha ((juce::uint8) a).getPixelARGB();
        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
        const auto format = source.getFormat();
        for (int y = 0; y < source.getHeight(); ++y)
        {
            const auto* in = from.getLinePointer (y);
            auto* out = reinterpret_cast<juce::PixelARGB*> (to.getLinePointer (y));
            for (int x = 0; x < source.getWidth(); ++x, in += from.pixelStride)
            {
                const auto alpha = format == juce::Image::ARGB   ? reinterpret_cast<const juce::PixelARGB*> (in)->getAlpha()
                                 : format == juce::Image::SingleChannel ? reinterpret_cast<const juce::PixelAlpha*> (in)->getAlpha()
                                                                  : (juce::uint8) 255;
                out[x] = tinted[alpha];
            }
        }
    }
    auto& slot = shown.tinted[shown.nextTinted];
    shown.nextTinted = (shown.nextTinted + 1) % shown.tinted.size();
    slot = { tint, std::move (copy) };
    return slot.pixels;
}

Image::Shown& Image::shownFor (Rect area, int width, int height) const
{
    auto& kept = raster->shown;
    const bool own = recipe == nullptr && pixels.getWidth() == width && pixels.getHeight() == height;
    const Size points { area.getWidth(), area.getHeight() };
    const auto use = ++raster->uses;
    for (auto& shown : kept)
        if (own ? ! shown.drawing : shown.drawing && shown.width == width && shown.height == height && shown.points == points)
        {
            shown.lastUse = use;
            return shown;
        }

    Shown made;
    made.lastUse = use;
    made.width = width;
    made.height = height;
    made.points = points;
    if (own)
    {
        made.pixels = pixels;
    }
    else
    {
        made.drawing = true;
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            if (recipe == nullptr)
            {
                g.drawImage (pixels, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
            }
            else
            {
                g.addTransform (juce::AffineTransform::scale ((float) (width / area.getWidth()), (float) (height / area.getHeight())));
                recipe (g, area.withZeroOrigin().toFloat());
            }
        }
        made.pixels = image;
    }
    if (kept.size() < kKeptSizes)
    {
        kept.push_back (std::move (made));
        return kept.back();
    }
    auto& oldest = *std::min_element (kept.begin(), kept.end(), [] (const Shown& a, const Shown& b) { return a.lastUse < b.lastUse; });
    oldest = std::move (made);
    return oldest;
}

juce::Image Image::rasterize (double scale) const
{
    return renderImage (pointSize, scale, false, [this] (juce::Graphics& g)
    {
        drawIn (g, { 0.0, 0.0, pointSize.width, pointSize.height });
    });
}

juce::Image renderImage (Size size, double scale, bool opaque, const std::function<void (juce::Graphics&)>& draw)
{
    const int w = std::max (1, (int) std::ceil (size.width * scale));
    const int h = std::max (1, (int) std::ceil (size.height * scale));
    juce::Image image (opaque ? juce::Image::RGB : juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    draw (g);
    return image;
}

} // namespace ui
