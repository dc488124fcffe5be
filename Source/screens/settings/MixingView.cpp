#include "MixingView.h"

#include "SliderEndLabel.h"

#include <mutex>

namespace settings
{
namespace
{
constexpr const char* kCentreMark = "ratioSliderBase (C)";
constexpr double kMixMargin = 16.0, kMixSliderTop = 27.0, kMixSliderHeight = 44.0;

// The centre mark: a short upright bar, drawn under the slider's track.
void registerCentreMark()
{
    static std::once_flag once;
    std::call_once (once, [] {
        ui::Image::registerNamed (kCentreMark, { 2.0, 18.0 }, [] (juce::Graphics& g, juce::Rectangle<float> area) {
            g.setColour (juce::Colour (90, 90, 96));
            g.fillRect (area);
        });
    });
}

} // namespace

MixingView::MixingView() : MixingView (ui::Rect {}) {}

MixingView::MixingView (ui::Rect frame) : ui::View (frame)
{
    createAndAddCueLabel();
    createAndAddMasterLabel();
    createAndAddSlider();
}

void MixingView::createAndAddCueLabel()
{
    cueLabel = sliderEndLabel ("CUE", juce::Justification::centredLeft);
    addSubview (cueLabel);
}

void MixingView::createAndAddMasterLabel()
{
    masterLabel = sliderEndLabel ("MASTER", juce::Justification::centredRight);
    addSubview (masterLabel);
}

void MixingView::createAndAddSlider()
{
    registerCentreMark();
    // The mark first, so that it lies under the slider.
    centerLine = std::make_shared<ui::ImageView>();
    centerLine->image = ui::Image::named (kCentreMark);
    centerLine->mode = ui::ImageView::Mode::aspectFit;
    centerLine->userInteractionEnabled = false;
    addSubview (centerLine);
    slider = std::make_shared<ui::Slider>();
    // Two colours either side of the thumb: cue blue, master grey.
    slider->minimumTrackColour = juce::Colour (0xff3c8cff);
    slider->maximumTrackColour = juce::Colour (0xff8c8c94);
    addSubview (slider);
}

void MixingView::layoutSubviews()
{
    // A view narrower than both margins gets a zero-width slider, never a
    // negative frame.
    const auto width = getFrame().getWidth();
    const auto cueSize = cueLabel->intrinsicSize(), masterSize = masterLabel->intrinsicSize();
    cueLabel->setFrame ({ 18.0, 12.0, cueSize.width, cueSize.height });
    masterLabel->setFrame ({ width - 15.0 - masterSize.width, 12.0, masterSize.width, masterSize.height });
    slider->setFrame ({ kMixMargin, kMixSliderTop, std::max (0.0, width - 2.0 * kMixMargin), kMixSliderHeight });
    const auto mark = centerLine->image->size();
    const auto centre = slider->getFrame().getCentre();
    centerLine->setFrame ({ centre.x - mark.width / 2.0, centre.y - mark.height / 2.0, mark.width, mark.height });
}

} // namespace settings
