#pragma once

#include "Source/Platform/UI/Slider.h"

namespace settings
{

// The "Master Vol." row's content: the system output volume (0..1) as a
// slider laid out like the mix slider (16-point margins, 44 points high).
// It shows the volume the platform reports and follows its changes; the
// system volume is set in the system's own mixer, so the slider takes no
// touches.
//
// Threads: the main thread only; the volume change may be posted on any
// thread and is shown on the main thread.
class MasterVolumeView : public ui::View
{
public:
    MasterVolumeView();
    explicit MasterVolumeView (ui::Rect frame);
    ~MasterVolumeView() override;

    // (16, 0, the view's width - 32, 44), whatever `bounds` is; never a
    // negative width.
    ui::Rect volumeSliderRectForBounds (ui::Rect bounds) const;
    void layoutSubviews() override;

    std::shared_ptr<ui::Slider> slider;

    juce::String typeName() const override { return "MasterVolumeView"; }

private:
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace settings
