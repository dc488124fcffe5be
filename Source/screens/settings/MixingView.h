#pragma once

#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Slider.h"

namespace settings
{

// The "Cue/Master ratio" row's content: the headphone cue/master mix slider
// between "CUE" (left end, -1) and "MASTER" (right end, +1), over a mark at
// its centre. The settings page sets the slider's range and value and
// handles its changes and double tap.
//
// Threads: the main thread only.
class MixingView : public ui::View
{
public:
    MixingView();
    explicit MixingView (ui::Rect frame);

    void createAndAddCueLabel();
    void createAndAddMasterLabel();
    void createAndAddSlider();
    void layoutSubviews() override;

    std::shared_ptr<ui::Slider> slider;
    std::shared_ptr<ui::Label> cueLabel, masterLabel;
    std::shared_ptr<ui::ImageView> centerLine;

    juce::String typeName() const override { return "MixingView"; }
};

} // namespace settings
