#pragma once

#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/Slider.h"

namespace settings
{

// The "Headphone Volume" row's content: a slider between a "MIN" and a "MAX"
// label. The settings page sets the slider's range and value and handles its
// changes.
//
// Threads: the main thread only.
class HeadphoneVolumeView : public ui::View
{
public:
    HeadphoneVolumeView();
    explicit HeadphoneVolumeView (ui::Rect frame);

    void createAndAddMinLabel();
    void createAndAddMaxLabel();
    void createAndAddSlider();
    void layoutSubviews() override;

    std::shared_ptr<ui::Slider> slider;
    std::shared_ptr<ui::Label> minLabel, maxLabel;

    juce::String typeName() const override { return "HeadphoneVolumeView"; }
};

} // namespace settings
