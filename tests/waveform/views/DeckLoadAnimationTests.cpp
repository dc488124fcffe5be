// The deck load animation on plain jog views (no deck screen): the deck's
// colour and art, the grow, wipe and flash, a second load during the first.

#include "Source/waveform/views/DeckLoadAnimation.h"

#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/screens/shell/Palette.h"
#include "Source/settings/PreferenceManager.h"

#include <gtest/gtest.h>

#include <cmath>

using waveform::DeckLoadAnimation;

namespace
{
struct CoverArtSetting
{
    explicit CoverArtSetting (int value) { PreferenceManager::sharedManager().setValue ("Cover Art Mode", value); }
    ~CoverArtSetting() { PreferenceManager::sharedManager().setValue ("Cover Art Mode", 0); }
};

// Both decks' jog views at the design size, a crossfader colour per side
// and a play position the test sets.
struct Jog
{
    Jog()
    {
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 667.0, 375.0 }, 1.0);
        for (auto& deck : decks)
        {
            deck.cover = std::make_shared<ui::ImageView> (ui::Rect { 0.0, 0.0, 168.0, 168.0 });
            deck.mono = std::make_shared<ui::ImageView> (ui::Rect { 0.0, 0.0, 168.0, 168.0 });
            for (auto& ring : deck.rings)
                ring = std::make_shared<ui::ImageView> (ui::Rect { 0.0, 0.0, 195.0, 195.0 });
            deck.number = std::make_shared<ui::Label>();
        }
        DeckLoadAnimation::Hooks hooks;
        hooks.views = [this] (int d) {
            auto& deck = decks[(size_t) d];
            DeckLoadAnimation::DeckViews v;
            v.coverArt = deck.cover.get();
            v.monochrome = deck.mono.get();
            v.rings = { deck.rings[0].get(), deck.rings[1].get(), deck.rings[2].get() };
            v.deckNumber = deck.number.get();
            return v;
        };
        hooks.setCrossFaderColor = [this] (int d, juce::Colour c) { crossFader[(size_t) d] = c; };
        hooks.elapsedMs = [this] (int) { return elapsedMs; };
        animation = std::make_unique<DeckLoadAnimation> (hooks);
    }

    // Loads a track (artwork or none) on deck 1 and starts its animation as
    // the deck screen does.
    void load (const juce::Image& artwork)
    {
        animation->getCoverArtColor (artwork, 1);
        decks[0].mono->setTransform (juce::AffineTransform::scale (0.2f));
        animation->loadAnimation (0);
    }

    int flashes() const
    {
        int n = 0;
        for (const auto& v : decks[0].cover->subviews())
            n += v->tag == DeckLoadAnimation::kFlashTag ? 1 : 0;
        return n;
    }

    struct Deck
    {
        std::shared_ptr<ui::ImageView> cover, mono;
        std::array<std::shared_ptr<ui::ImageView>, 3> rings;
        std::shared_ptr<ui::Label> number;
    };
    std::array<Deck, 2> decks;
    std::array<juce::Colour, 2> crossFader;
    double elapsedMs = 0.0;
    std::unique_ptr<DeckLoadAnimation> animation;
};

juce::Image solidArtwork (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics (image).fillAll (colour);
    return image;
}

double rotationOf (const juce::AffineTransform& t)
{
    return std::atan2 ((double) t.mat10, (double) t.mat00);
}
} // namespace

// With the cover-art setting off a deck keeps its palette colour even for
// artwork; on, it takes the artwork's colour. Without artwork the art is the
// 336 × 336 placeholder disc of the deck colour.
TEST (DeckLoadAnimation, TheDeckColourFollowsTheSettingAndTheArtwork)
{
    Jog jog;
    const auto green = solidArtwork (juce::Colour (20, 200, 40));
    struct Case { int setting; bool artwork; bool paletteColour; };
    for (const auto c : { Case { 0, true, true }, Case { 1, true, false }, Case { 0, false, true }, Case { 1, false, true } })
    {
        CoverArtSetting setting (c.setting);
        const auto colour = jog.animation->getCoverArtColor (c.artwork ? green : juce::Image(), 1);
        EXPECT_EQ (colour == shell::Palette::deck1, c.paletteColour) << c.setting << c.artwork;
        if (! c.paletteColour)
        {
            EXPECT_GT (colour.getGreen(), colour.getRed());
        }
        // The colour reaches the rings, the deck number and the crossfader.
        for (const auto& ring : jog.decks[0].rings)
            EXPECT_EQ (ring->tintColour, colour);
        EXPECT_EQ (jog.decks[0].number->getTextColour(), colour);
        EXPECT_EQ (jog.crossFader[0], colour);
        // The art is shown (hidden until the grow ends) and has a monochrome copy.
        EXPECT_TRUE (jog.decks[0].cover->isHidden());
        EXPECT_FALSE (jog.decks[0].cover->image->isNull());
        EXPECT_TRUE (jog.animation->MonoArt_[0].has_value());
        const auto& art = jog.animation->CoverArt_[0];
        if (c.artwork)
        {
            EXPECT_EQ (art.size(), (ui::Size { 64.0, 64.0 }));
        }
        else
        {
            EXPECT_EQ (art.size(), (ui::Size { 336.0, 336.0 }));
            const auto pixels = art.rasterize (1.0);
            EXPECT_EQ (pixels.getPixelAt (40, 168).withAlpha ((std::uint8_t) 255), shell::Palette::deck1);
        }
    }
}

// Grow 0.5 s, 45 wipe steps of 0.03 s (the monochrome art erased clockwise
// from twelve o'clock), then a flash that settles the rings at the play
// position's angle: 3,000 ms is 300 × 0.0345… ≈ 10.37 rad.
TEST (DeckLoadAnimation, TheWipeUncoversTheArtAndTheFlashSettlesTheRings)
{
    Jog jog;
    jog.elapsedMs = 3000.0;
    jog.load ({});
    auto& clock = ui::Clock::shared();
    clock.advance (0.55); // the grow starts on the next frame
    EXPECT_FALSE (jog.decks[0].cover->isHidden());
    EXPECT_TRUE (jog.animation->isWiping (0));

    // At 352° only a sliver just left of twelve o'clock keeps the grey art.
    while (jog.animation->setEndAngle_[0] < 352.0)
        clock.advance (0.01);
    const auto wiped = jog.decks[0].mono->image->rasterize (1.0);
    EXPECT_GT (wiped.getPixelAt (80, 10).getAlpha(), 200); // left of twelve o'clock
    EXPECT_EQ (wiped.getPixelAt (90, 10).getAlpha(), 0);   // right of it
    EXPECT_EQ (wiped.getPixelAt (84, 150).getAlpha(), 0);  // six o'clock

    clock.advance (0.05);
    EXPECT_EQ (jog.animation->setEndAngle_[0], 360.0);
    EXPECT_FALSE (jog.animation->isWiping (0));
    EXPECT_EQ (jog.flashes(), 1);
    clock.advance (1.1);
    EXPECT_EQ (jog.flashes(), 0);
    for (const auto& ring : jog.decks[0].rings)
    {
        EXPECT_NEAR (std::remainder (rotationOf (ring->getTransform()) - 10.367, 2.0 * juce::MathConstants<double>::pi), 0.0, 1e-3);
        EXPECT_NEAR (std::hypot (ring->getTransform().mat00, ring->getTransform().mat10), 1.0, 1e-6); // full size again
    }
}

// A second load while the first still wipes stops the first: one wipe
// (8° a step from the second load's start) and one flash.
TEST (DeckLoadAnimation, ASecondLoadStopsTheFirstWipe)
{
    Jog jog;
    auto& clock = ui::Clock::shared();
    jog.load ({});
    clock.advance (0.8); // ten steps into the wipe
    ASSERT_TRUE (jog.animation->isWiping (0));
    jog.load ({});
    clock.advance (0.5 + 10 * 0.03 + 0.005);
    EXPECT_EQ (jog.animation->setEndAngle_[0], 80.0);
    clock.advance (1.2);
    EXPECT_FALSE (jog.animation->isWiping (0));
    EXPECT_EQ (jog.flashes(), 1);
    clock.advance (1.1);
    EXPECT_EQ (jog.flashes(), 0);
}
