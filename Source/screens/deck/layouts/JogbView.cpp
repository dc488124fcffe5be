/*
 * Builds the two platters from stacked image views and turns finger movement on them into speed
 * events for the decks. A pan reaches gestureDidPan, which measures the turn since the last
 * location with turnAngle, divides it by the time between touches in speedValue and sends the
 * result through sendJogTouch. The last location and last move time per deck carry a drag from
 * call to call, with zero meaning none yet, and delayed still checks compare against that same
 * time. The deck screen holds the scratch flags. createView has to run before layout, marker,
 * rotation or pulse calls take effect.
 */
#include "JogbView.h"

#include "JogImages.h"

#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/screens/deck/DeckStateFormat.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/waveform/render/ImageMask.h"

#include <cmath>
#include <limits>

namespace deck
{

namespace
{
// Design heights for the squares below. A square has to be paired with the base of its own layout,
// or it is scaled against the wrong height.
constexpr double kStandardBase = 218.0, kCompactBase = 251.0;
// 11π: one platter turn every 20000/11 ms is the speed 1.0 (33 turns a minute).
constexpr double kNormalTurnRate = 34.55751918948772;
constexpr double kStillCheckDelay = 0.1;
const juce::Colour kPlaceholderGrey { 36, 36, 36 };

struct Square
{
    double x, y, side;
};

// Cover art and rings per layout (standard, compact) and deck.
constexpr Square kCoverArt[2][2] = { { { 95.5, 25.0, 168.0 }, { 403.5, 25.0, 168.0 } },
                                     { { 93.5, 37.5, 176.5 }, { 397.0, 37.5, 176.5 } } };
// In the standard layout the art, rings and scratch marker of a deck share one centre: for deck 1,
// 95.5 + 84, 82 + 97.5 and 72 + 107.5 all give x 179.5. Change them together.
constexpr Square kRings[2][2] = { { { 82.0, 11.5, 195.0 }, { 390.0, 11.5, 195.0 } }, { { 79.0, 23.0, 205.0 }, { 383.0, 23.0, 205.0 } } };
// The touched marker, enlarged.
constexpr Square kScratchMarker[2][2] = { { { 72.0, 1.5, 215.0 }, { 380.0, 1.5, 215.0 } },
                                          { { 69.0, 13.0, 225.0 }, { 373.0, 13.0, 225.0 } } };

juce::Font jogFont (const char* name, float size)
{
    // When the sizing helper gives no font, the default typeface at the unscaled size stands in.
    return shell::SizeCompatibility::FontSize (name, size).value_or (juce::Font (size));
}

void setTemplate (ui::ImageView& view, const juce::String& name)
{
    // White is only a first tint for a view without one. A view that already has its deck colour
    // keeps it, so images can be swapped here without colouring them again.
    view.image = ui::Image::named (name);
    if (! view.tintColour->has_value())
        view.tintColour = juce::Colours::white;
}
} // namespace

// A pan recognizer that keeps the time of the touch it last handled, on
// the screens' clock.
class JogbView::JogPanGesture : public ui::PanGestureRecognizer
{
public:
    using ui::PanGestureRecognizer::PanGestureRecognizer;
    // gestureDidPan reads this from within the action, so the handlers below store it before they
    // call the base class.
    double touchTime = 0.0;

protected:
    void began (const ui::Touch& touch) override
    {
        touchTime = touch.timestamp;
        ui::PanGestureRecognizer::began (touch);
    }
    void moved (const ui::Touch& touch) override
    {
        touchTime = touch.timestamp;
        ui::PanGestureRecognizer::moved (touch);
    }
    void ended (const ui::Touch& touch) override
    {
        touchTime = touch.timestamp;
        ui::PanGestureRecognizer::ended (touch);
    }
    // A cancelled pan that had begun takes the lift path too.
    void cancelled (const ui::Touch& touch) override
    {
        touchTime = touch.timestamp;
        // Read before the base class handles the cancel, since that may change the state.
        const bool running = getState() == State::began || getState() == State::changed;
        ui::PanGestureRecognizer::cancelled (touch);
        if (running && onAction)
            onAction (*this);
    }
};

JogbView::JogbView (JogMainViewController& screen) : jmvc (screen)
{
    // The player is looked up at each event rather than kept, and an event for a deck without a
    // player is dropped.
    sendJogTouch = [this] (int deckIndex, int code, int value) {
        if (auto* p = jmvc.player (deckIndex))
            p->eventJogTouch (code, value);
    };
}

JogbView::~JogbView() = default;

bool JogbView::compactLayout() const
{
    return jmvc.ConnectDeviceType_ == 1 || jmvc.ConnectDeviceType_ == 2;
}

ui::Rect JogbView::design (double x, double y, double w, double h, double baseHeight) const
{
    return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) w, (float) h, { 667.0, baseHeight }, false, true);
}

void JogbView::createView()
{
    if (created)
        return;
    // Set before the layout call at the end, because resizeObject returns at once while this is
    // false.
    created = true;
    // The art has to be in the registry before the lookups by name below.
    JogImages::registerAll();
    JogPoint_ = {};
    PrevUnixTime_ = {};
    unloadCoverArt = waveform::ImageMask::createNonCoverArtImage (kPlaceholderGrey, { 336.0, 336.0 }, ui::Image::named ("img_artwork_logo_gr"));
    unloadTikoCoverArt = waveform::ImageMask::createNonCoverArtImage (kPlaceholderGrey, { 350.0, 350.0 },
                                                                      ui::Image::named ("img_tiko_artwork_logo_gr"));
    const auto imageView = [] (bool touches) {
        auto v = std::make_shared<ui::ImageView>();
        v->userInteractionEnabled = touches;
        return v;
    };
    const auto addDeck = [&] (int d) {
        const auto colour = d == 0 ? shell::Palette::deck1 : shell::Palette::deck2;
        CoverArtJog_[(size_t) d] = imageView (false);
        MonoCoverArtJog_[(size_t) d] = imageView (false);
        JogInnerRing_[(size_t) d] = imageView (false);
        JogOuterRing_[(size_t) d] = imageView (false);
        JogRingMarker_[(size_t) d] = imageView (false);
        for (auto* art : { &CoverArtJog_, &MonoCoverArtJog_ })
            (*art)[(size_t) d]->image = unloadCoverArt;
        setTemplate (*JogInnerRing_[(size_t) d], "img_innerring.png");
        setTemplate (*JogOuterRing_[(size_t) d], "img_outerring.png");
        setTemplate (*JogRingMarker_[(size_t) d], "img_ringmarker.png");
        // Replaces the white that setTemplate has just put in; later image changes keep this
        // colour.
        for (auto* ring : { &JogInnerRing_, &JogOuterRing_, &JogRingMarker_ })
            (*ring)[(size_t) d]->tintColour = colour;

        auto surface = std::make_shared<ui::View>();
        surface->tag = d + 1;
        surface->identifier = d == 0 ? "Jog1View" : "Jog2View";
        auto pan = std::make_shared<JogPanGesture> ([this, d] (ui::GestureRecognizer& recognizer) { gestureDidPan (d, recognizer); });
        panGesture_[(size_t) d] = pan;
        surface->addGestureRecognizer (pan);
        JogView_[(size_t) d] = surface;
        for (const auto& v : { CoverArtJog_[(size_t) d], MonoCoverArtJog_[(size_t) d], JogInnerRing_[(size_t) d],
                               JogOuterRing_[(size_t) d], JogRingMarker_[(size_t) d] })
            addSubview (v);
        // Added after the deck's pictures, so the touch surface lies on top of them.
        addSubview (surface);
    };

    addDeck (0);
    PrfmLeftArrowView_ = imageView (false);
    PrfmLeftArrowView_->image = ui::Image::named ("p0161_performarrowl.png");
    PrfmRightArrowView_ = imageView (false);
    PrfmRightArrowView_->image = ui::Image::named ("p0162_performarrowr.png");
    for (auto& arrow : { PrfmLeftArrowView_, PrfmRightArrowView_ })
    {
        arrow->setAlpha (0.0);
        addSubview (arrow);
    }
    addDeck (1);

    const bool bars = PreferenceManager::sharedManager().countUnit() == 1;
    for (int d = 0; d < 2; ++d)
    {
        auto label = std::make_shared<ui::Label>();
        label->setBackgroundColour (juce::Colour (15, 15, 15).withAlpha (0.6f));
        label->setJustification (juce::Justification::centred);
        label->setFont (jogFont ("HelveticaNeue-Medium", 12.0f));
        label->setTextColour (d == 0 ? shell::Palette::white : shell::Palette::grey89);
        label->setText (bars ? "-.- Bars" : "- Beats");
        label->userInteractionEnabled = false;
        CountLabel_[(size_t) d] = label;
        addSubview (label);
    }
    CountLabel_[0]->identifier = "CountDownJ";
    resizeObject (false, true);
}

void JogbView::resizeObject (bool connected, bool)
{
    if (! created)
        return;
    const bool compact = compactLayout();
    const int layout = compact ? 1 : 0;
    const double base = compact ? kCompactBase : kStandardBase;
    for (int d = 0; d < 2; ++d)
    {
        const auto art = kCoverArt[layout][d];
        // A missing player counts as nothing loaded and is tested first, so the play mode is asked
        // only for a deck that has one. A loaded deck keeps its cover images and only gets new
        // frames.
        const bool loaded = jmvc.player (d) != nullptr && DeckStateFormat::isLoaded (jmvc.playMode (d));
        for (auto* view : { &CoverArtJog_, &MonoCoverArtJog_ })
        {
            auto& v = *(*view)[(size_t) d];
            // The frame is set on an untransformed view, so a rotation or pulse in progress does
            // not enter the layout.
            v.setTransform ({});
            v.setFrame (design (art.x, art.y, art.side, art.side, base));
            if (! loaded)
                v.image = compact ? unloadTikoCoverArt : unloadCoverArt;
        }
        const auto rings = kRings[layout][d];
        const auto ringFrame = design (rings.x, rings.y, rings.side, rings.side, base);
        const juce::String suffix = compact ? "_tiko.png" : ".png";
        const std::pair<ui::ImageView*, const char*> ringViews[] = { { JogInnerRing_[(size_t) d].get(), "img_innerring" },
                                                                     { JogOuterRing_[(size_t) d].get(), "img_outerring" },
                                                                     { JogRingMarker_[(size_t) d].get(), "img_ringmarker" } };
        for (const auto& [view, name] : ringViews)
        {
            view->setTransform ({});
            view->setFrame (ringFrame);
            setTemplate (*view, name + suffix);
        }
        JogView_[(size_t) d]->setFrame (ringFrame);
    }
    // The compact base goes only with the connected places under a compact layout; unconnected
    // labels are measured on the standard base whatever the device type.
    const double labelBase = connected && compact ? kCompactBase : kStandardBase;
    CountLabel_[0]->setFrame (connected ? design (254.5, 10, 70, 26, labelBase) : design (256, 24, 70, 28, kStandardBase));
    CountLabel_[1]->setFrame (connected ? design (342.5, 10, 70, 26, labelBase) : design (341, 24, 70, 28, kStandardBase));
    CountLabelRect_ = { CountLabel_[0]->getFrame(), CountLabel_[1]->getFrame() };
}

void JogbView::setRingMarker (int d, bool scratching)
{
    if (! created || (d != 0 && d != 1))
        return;
    const bool compact = compactLayout();
    const int layout = compact ? 1 : 0;
    // The scratch square is the ring square grown by 10 points on each side (82 - 10 = 72, 195 +
    // 20 = 215), so the centre stays put and the mark does not jump when touched.
    const auto square = (scratching ? kScratchMarker : kRings)[layout][d];
    auto& marker = *JogRingMarker_[(size_t) d];
    // Taken off for the frame change and put back after it, so the marker holds its angle until
    // the next rotation pass.
    const auto kept = marker.getTransform();
    marker.setTransform ({});
    marker.setFrame (design (square.x, square.y, square.side, square.side, compact ? kCompactBase : kStandardBase));
    setTemplate (marker, juce::String (scratching ? "img_ringmarker_scratch" : "img_ringmarker") + (compact ? "_tiko.png" : ".png"));
    marker.setTransform (kept);
}

void JogbView::showRotation (int d, double radians)
{
    if (! created || (d != 0 && d != 1))
        return;
    // This replaces the whole transform instead of adding to it: the angle is absolute, repeated
    // calls build up no error, and a scale set by a pulse is dropped.
    const auto turn = juce::AffineTransform::rotation ((float) radians);
    for (auto* ring : { &JogInnerRing_, &JogOuterRing_, &JogRingMarker_ })
        (*ring)[(size_t) d]->setTransform (turn);
}

void JogbView::pulse (int d, double ringScale, double innerScale)
{
    if (! created || (d != 0 && d != 1))
        return;
    // The closures hold the views by shared pointer, so the pictures stay alive while an animation
    // still needs them. Scaling multiplies onto the current transform, which keeps the rotation.
    const auto pulseOf = [] (std::vector<std::shared_ptr<ui::ImageView>> views, double scale, double duration) {
        ui::View::animate (duration, 0.0, ui::View::Curve::linear,
                           [views, scale] {
                               for (const auto& v : views)
                                   v->setTransform (v->getTransform().scaled ((float) scale));
                           },
                           [views, duration] (bool) {
                               ui::View::animate (duration, 0.0, ui::View::Curve::linear, [views] {
                                   for (const auto& v : views)
                                       v->setTransform (v->getTransform());
                               });
                           });
    };
    pulseOf ({ JogRingMarker_[(size_t) d], JogOuterRing_[(size_t) d] }, ringScale, 0.5);
    pulseOf ({ JogInnerRing_[(size_t) d] }, innerScale, 0.35);
}

double JogbView::distance (double x, double y, double baseX, double baseY)
{
    return std::sqrt ((x - baseX) * (x - baseX) + (y - baseY) * (y - baseY));
}

double JogbView::turnAngle (ui::Point p, ui::Point l)
{
    // The angle comes from the law of cosines on the triangle of pivot and two points. From
    // (108.5, 8.5) to (168.5, 28.5) both arms are 100 and the squared chord is 4000, so the cosine
    // is 16000 / 20000 = 0.8 and the angle about 0.644. The move goes mainly right in the upper
    // half, so it counts as clockwise and stays positive.
    const double t = distance (p.x, p.y, kPivot, kPivot);
    const double r = distance (l.x, l.y, kPivot, kPivot);
    const double q = distance (l.x, l.y, p.x, p.y);
    const double cosine = (t * t + r * r - q * q) / (2.0 * t * r);
    // A point on the pivot gives no quotient; rounding past ±1 counts as none.
    const double theta = std::isfinite (cosine) && cosine >= -1.0 && cosine <= 1.0 ? std::acos (cosine) : 0.0;

    // Clockwise on the screen (y down): rightwards in the upper half,
    // downwards in the right half, and so on round. The dominant axis is
    // judged on whole points, a tie as horizontal.
    const double dx = std::trunc (l.x - p.x), dy = std::trunc (l.y - p.y);
    const bool upper = l.y < kPivot, left = l.x < kPivot;
    bool clockwise;
    if (std::abs (dx) >= std::abs (dy))
    {
        // Equal x gets here only when the move is under one point vertically too, as both
        // whole-point differences are then 0. The vertical direction decides instead: up is
        // clockwise on the left half, down on the right.
        if (l.x == p.x)
            clockwise = left ? l.y <= p.y : l.y >= p.y;
        else
            clockwise = upper ? l.x > p.x : l.x < p.x;
    }
    else
    {
        if (l.y == p.y)
            clockwise = upper ? l.x >= p.x : l.x <= p.x;
        else
            clockwise = left ? l.y < p.y : l.y > p.y;
    }
    return clockwise ? theta : -theta;
}

int JogbView::speedValue (double radians, double seconds)
{
    // A full turn of 2π in 20/11 s gives 62.83 / 62.83 = 1.0, sent as 1000; half a turn in a
    // quarter of that time gives 2000. The sign of the angle carries through.
    const double s = radians * 10.0 / (seconds * kNormalTurnRate);
    const float value = (float) s * 1000.0f;
    // Covers a zero time, which gives infinity, or no number at all when the angle is zero too.
    if (! std::isfinite (value))
        return 0;
    // The largest 32-bit integer rounds up to 2147483648 as a float, which no longer fits an int.
    // Taking off 128 gives 2147483520, the next lower float, so the cast stays in range.
    const float limit = (float) std::numeric_limits<std::int32_t>::max() - 128.0f;
    return (int) std::trunc (juce::jlimit (-limit, limit, value));
}

void JogbView::gestureRecognizerShouldBegin (int d)
{
    // Forgets where the last drag ended, so the first location of this one becomes the reference
    // instead of a turn across the gap.
    JogPoint_[(size_t) d] = {};
    (d == 0 ? jmvc.Scratching1_ : jmvc.Scratching2_) = true;
}

void JogbView::gestureDidPan (int d, ui::GestureRecognizer& recognizer)
{
    if (d != 0 && d != 1)
        return;
    const auto state = recognizer.getState();
    if (state == ui::GestureRecognizer::State::began)
        gestureRecognizerShouldBegin (d);
    const auto location = recognizer.locationIn (JogView_[(size_t) d].get());
    auto& previous = JogPoint_[(size_t) d];
    // The origin doubles as the mark for no location, so a touch exactly at (0, 0) is taken as
    // none.
    const bool noPrevious = previous.x == 0.0 && previous.y == 0.0;
    bool& scratching = d == 0 ? jmvc.Scratching1_ : jmvc.Scratching2_;

    if (state == ui::GestureRecognizer::State::ended || state == ui::GestureRecognizer::State::cancelled)
    {
        if (noPrevious)
        {
            previous = location;
            return;
        }
        // Without this the next drag would measure its first speed over the pause since the lift.
        PrevUnixTime_[(size_t) d] = 0.0;
        scratching = false;
        (d == 0 ? jmvc.isScraching1_ : jmvc.isScraching2_) = false;
        sendJogTouch (d, kTouchUp, 0);
        setRingMarker (d, false);
        return;
    }

    // The beginning of a pan stores only the location, the first move only adds its time, and the
    // second move sends the first speed. With touches at 1.00, 1.02 and 1.04 s that speed covers
    // the last 0.02 s.
    if (noPrevious)
    {
        previous = location;
        return;
    }
    const double theta = turnAngle (previous, location);
    // The cast holds because createView puts only this recognizer type on the surfaces.
    const double now = static_cast<JogPanGesture&> (recognizer).touchTime;
    auto& movedAt = PrevUnixTime_[(size_t) d];
    if (movedAt != 0.0)
    {
        const double elapsed = now - movedAt;
        // Two moves with one time stamp give no speed: the move waits for
        // the next one, which measures the whole turn.
        if (elapsed <= 0.0)
            return;
        // If the flag has been cleared during the drag, location and time are still followed but
        // no speed goes out.
        if (scratching)
            sendJogTouch (d, kTouchSpeed, speedValue (theta, elapsed));
        stillCheck (d, now);
    }
    // The still check just started compares against this value when it comes due, so the time has
    // to be stored even though the check was set up first.
    movedAt = now;
    previous = location;
}

void JogbView::stillCheck (int d, double movedAt)
{
    // A finger that stops while down: no move came after this one, the
    // check says the wheel is held still. A lift clears the scratch flag
    // first, and pending checks then send nothing.
    std::weak_ptr<ui::View> weak = shared_from_this();
    // Each check knows its move by the time stamp. With moves at 5.00 and 5.06, the first check
    // finds 5.06 and does nothing; the second finds its own time and sends 0. The weak pointer
    // lets the view go while checks are pending, and getting it requires the view to be owned by a
    // shared pointer.
    ui::Clock::shared().callAfter (kStillCheckDelay, [weak, d, movedAt] {
        auto self = std::static_pointer_cast<JogbView> (weak.lock());
        if (self == nullptr || self->PrevUnixTime_[(size_t) d] != movedAt)
            return;
        if (d == 0 ? self->jmvc.Scratching1_ : self->jmvc.Scratching2_)
            self->sendJogTouch (d, kTouchSpeed, 0);
    });
}

} // namespace deck
