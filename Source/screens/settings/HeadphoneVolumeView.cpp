/*
 * Builds a slider with a text label above each of its ends: the constructor makes the three
 * subviews once, and each layout pass places them again from the view's current width.
 */
#include "HeadphoneVolumeView.h"

#include "SliderEndLabel.h"

namespace settings
{
HeadphoneVolumeView::HeadphoneVolumeView() : HeadphoneVolumeView (ui::Rect {}) {}

HeadphoneVolumeView::HeadphoneVolumeView (ui::Rect frame) : ui::View (frame)
{
    createAndAddMinLabel();
    createAndAddMaxLabel();
    createAndAddSlider();
}

void HeadphoneVolumeView::createAndAddMinLabel()
{
    minLabel = sliderEndLabel ("MIN", juce::Justification::centredLeft);
    addSubview (minLabel);
}

void HeadphoneVolumeView::createAndAddMaxLabel()
{
    maxLabel = sliderEndLabel ("MAX", juce::Justification::centredRight);
    addSubview (maxLabel);
}

void HeadphoneVolumeView::createAndAddSlider()
{
    slider = std::make_shared<ui::Slider>();
    addSubview (slider);
}

void HeadphoneVolumeView::layoutSubviews()
{
    const auto width = getFrame().getWidth();
    const auto minSize = minLabel->intrinsicSize(), maxSize = maxLabel->intrinsicSize();
    minLabel->setFrame ({ 18.0, 12.0, minSize.width, minSize.height });
    maxLabel->setFrame ({ width - 15.0 - maxSize.width, 12.0, maxSize.width, maxSize.height });
    // Inset by 16 points on both sides, so a width of 375 gives a slider of 343. The max keeps a
    // view narrower than 32 points from handing over a negative width.
    slider->setFrame ({ 16.0, 27.0, std::max (0.0, width - 32.0), 44.0 });
}

} // namespace settings
