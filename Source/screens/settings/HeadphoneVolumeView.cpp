#include "HeadphoneVolumeView.h"

#include "Source/screens/shell/AppFont.h"

namespace settings
{
namespace
{
std::shared_ptr<ui::Label> endLabel (const juce::String& text, juce::Justification justification)
{
    auto label = std::make_shared<ui::Label>();
    label->setText (text);
    label->setTextColour (juce::Colours::black);
    label->setJustification (justification);
    label->setFont (shell::AppFont::fontWithFontID (3, 14.0)); // not scaled
    return label;
}
} // namespace

HeadphoneVolumeView::HeadphoneVolumeView() : HeadphoneVolumeView (ui::Rect {}) {}

HeadphoneVolumeView::HeadphoneVolumeView (ui::Rect frame) : ui::View (frame)
{
    createAndAddMinLabel();
    createAndAddMaxLabel();
    createAndAddSlider();
}

void HeadphoneVolumeView::createAndAddMinLabel()
{
    minLabel = endLabel ("MIN", juce::Justification::centredLeft);
    addSubview (minLabel);
}

void HeadphoneVolumeView::createAndAddMaxLabel()
{
    maxLabel = endLabel ("MAX", juce::Justification::centredRight);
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
    slider->setFrame ({ 16.0, 27.0, width - 32.0, 44.0 });
}

} // namespace settings
