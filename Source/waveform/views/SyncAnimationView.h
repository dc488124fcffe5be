#pragma once

#include "Source/Platform/UI/View.h"

#include <functional>

namespace waveform
{

// The sync ring over a deck's cover art: a 10-point ring of the deck colour
// that grows by 2 points on every side each screen refresh while it fades,
// from opacity 0.5 to about 0 when it reaches its end width (500 design
// points, scaled as the deck views are), then removes itself and tells its
// delegate. It also goes, without a word, once neither deck is in sync.
//
// Threads: the main thread only.
class SyncAnimationView : public ui::View
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Whether the delegate answers the end of the ring.
        virtual bool respondsToSyncAnimationEnd() const { return true; }
        virtual void SyncAnimationEnd() {}
    };

    static constexpr double kDesignEndWidth = 500.0;
    static constexpr double kStartAlpha = 0.5;

    // `endWidth`: the width the ring ends at (points); 0 takes 500 design
    // points at the screen's scale.
    SyncAnimationView (ui::Rect frame, juce::Colour colour, double endWidth = 0.0);
    ~SyncAnimationView() override;

    // Starts the refreshes (the clock's frames).
    void startAnimating();
    void stopAnimating();
    // One refresh.
    void update();
    void draw (juce::Graphics& g) override;

    // Whether either deck is still in sync (the deck screen's flags).
    std::function<bool()> anyDeckSynced;
    Delegate* delegate = nullptr;

    juce::Colour color_;
    double alpha_ = kStartAlpha;
    double minusAlpha_ = 0.0;
    double endWidth_ = kDesignEndWidth;

    juce::String typeName() const override { return "SyncAnimationView"; }

private:
    int frameListener = 0;
};

} // namespace waveform
