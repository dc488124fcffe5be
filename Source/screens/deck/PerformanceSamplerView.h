#pragma once

#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Slider.h"

#include <memory>

namespace deck
{

class JogMainViewController;

// A deck's sampler panel among its performance panels, so far its sampler
// volume: the one volume of the engine's sampler, shared by both decks,
// from -1 to +1 with a level bar (upright in the horizontal-waveform
// layout, across otherwise) and the deck number. Moving the slider sets the
// sampler's level to (value + 1) / 2 through the UI sampler and posts
// "SamplerVolumeSlider"; the deck screen's observer stores the value
// ("DECK_SAMPLERVOLUME") and sets every sampler-volume slider and bar. The
// pads, the pack pull-down and the edit and close buttons come with the
// sampler pads' screen.
//
// Laid out on a 482 × 213 base in the horizontal-waveform layout, 240 ×
// 213 otherwise.
//
// Threads: the main thread only.
class PerformanceSamplerView : public ui::View
{
public:
    explicit PerformanceSamplerView (JogMainViewController& screen) : jmvc (screen) {}

    // Builds the controls (deck code 0/1 deck 1, 2/3 deck 2) with the stored
    // volume, which the engine's sampler takes at once, and lays them out.
    void createView (int deckCode);
    void resizeObject (bool styleBase);
    // The volume slider's value-changed action.
    void sliderOperation (ui::Slider& slider);
    // The level bar's fill for a value (the slider is not used): upright in
    // the horizontal-waveform layout, across otherwise.
    void sliderColorMeter (ui::Slider* slider, const ui::View& base, ui::View& fill, float value);

    int Deck_ = 1;
    std::shared_ptr<ui::Label> DeckLbl_, SamplerVolumeLabel_;
    std::shared_ptr<ui::Slider> volume;
    std::shared_ptr<ui::ImageView> VolumeView_, VolumeChangeView_;

    juce::String typeName() const override { return "PerformanceSamplerView"; }

    // The UI sampler's level (0..1) for a panel value (-1..+1).
    static double samplerLevel (double value) { return (value + 1.0) / 2.0; }

private:
    JogMainViewController& jmvc;
};

} // namespace deck
