/*
 * Animates a ring that widens and fades until it removes itself. The constructor derives the fade
 * per refresh from the distance between the starting and end widths, startAnimating hooks update
 * to the clock, and each update changes the frame and opacity from which the ring is next drawn.
 * The view must already be owned by a shared_ptr when startAnimating or update runs, because both
 * call shared_from_this.
 */
#include "SyncAnimationView.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/screens/shell/SizeCompatibility.h"

#include <algorithm>

namespace waveform
{

namespace
{
constexpr double kGrowthPerSide = 2.0;
constexpr double kRingWidth = 10.0;

double scaledEndWidth()
{
    // Before the geometry is laid out there is no screen width to scale by, so the design width is
    // used as it is.
    const auto& g = shell::SizeCompatibility::geometry();
    return g.isLaidOut() ? SyncAnimationView::kDesignEndWidth * g.mainScreenWidth / shell::SizeCompatibility::designWidth
                         : SyncAnimationView::kDesignEndWidth;
}
} // namespace

SyncAnimationView::SyncAnimationView (ui::Rect frame, juce::Colour colour, double endWidth)
    : ui::View (frame), color_ (colour), endWidth_ (endWidth > 0.0 ? endWidth : scaledEndWidth())
{
    setBackgroundColour (juce::Colours::transparentBlack);
    setAlpha (kStartAlpha);
    userInteractionEnabled = false;
    // The ring grows 4 points a refresh, so it has (end − w) / 4 refreshes to
    // fade in; a ring already as wide as the end fades in one.
    const double refreshes = std::max (1.0, (endWidth_ - frame.getWidth()) / (2.0 * kGrowthPerSide));
    // From 100 points wide to an end of 500 there are 100 refreshes, so each takes 0.005 off the
    // opacity.
    minusAlpha_ = kStartAlpha / refreshes;
    setNeedsDisplay();
}

SyncAnimationView::~SyncAnimationView()
{
    // A listener number of 0 means none is registered, here and in the start and stop methods.
    if (frameListener != 0)
        ui::Clock::shared().removeFrameListener (frameListener);
}

void SyncAnimationView::startAnimating()
{
    if (frameListener != 0)
        return;
    // The clock's callback holds only a weak pointer, so a running animation does not keep the
    // view alive.
    std::weak_ptr<ui::View> weak = shared_from_this();
    frameListener = ui::Clock::shared().addFrameListener ([weak] (double) {
        if (auto self = std::static_pointer_cast<SyncAnimationView> (weak.lock()))
            self->update();
    });
}

void SyncAnimationView::stopAnimating()
{
    if (frameListener == 0)
        return;
    ui::Clock::shared().removeFrameListener (frameListener);
    frameListener = 0;
}

void SyncAnimationView::update()
{
    auto keep = shared_from_this(); // removal below may drop the last owner
    const auto f = getFrame();
    setFrame ({ f.getX() - kGrowthPerSide, f.getY() - kGrowthPerSide, f.getWidth() + 2.0 * kGrowthPerSide,
                f.getHeight() + 2.0 * kGrowthPerSide });
    alpha_ -= minusAlpha_;
    setAlpha (std::max (0.0, alpha_));
    // The test is strict: a ring going from 100 to 500 ends on refresh 101, at 504 points. The
    // fade has then passed zero, which is why the opacity is clamped above.
    if (width() > endWidth_)
    {
        stopAnimating();
        removeFromSuperview();
        if (delegate != nullptr && delegate->respondsToSyncAnimationEnd())
            delegate->SyncAnimationEnd();
        else if (delegate != nullptr)
            vqxfrm::LogSink::write ("SyncAnimationEnd is not found.");
        return;
    }
    setNeedsDisplay();
    // Without this callback the ring runs to its full width.
    if (anyDeckSynced && ! anyDeckSynced())
    {
        stopAnimating();
        removeFromSuperview();
    }
}

void SyncAnimationView::draw (juce::Graphics& g)
{
    const auto r = getBounds();
    const double outer = r.getX() + r.getWidth() / 2.0;
    // Both radii come from the width, so the ring stays circular in a frame that is not square.
    // The clamp keeps the inner radius from going negative in a small frame.
    const double inner = std::max (0.0, outer - kRingWidth);
    const auto c = r.getCentre();
    juce::Path ring;
    ring.addEllipse ((float) (c.x - outer), (float) (c.y - outer), (float) (2.0 * outer), (float) (2.0 * outer));
    ring.addEllipse ((float) (c.x - inner), (float) (c.y - inner), (float) (2.0 * inner), (float) (2.0 * inner));
    // Even-odd filling turns the inner ellipse into a hole; with non-zero winding the two would
    // fill as one disc.
    ring.setUsingNonZeroWinding (false);
    g.setColour (color_);
    g.fillPath (ring);
}

} // namespace waveform
