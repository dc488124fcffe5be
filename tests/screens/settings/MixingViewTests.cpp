// The Audio page's headphone mix and master volume views: their layout at
// several widths (never a negative frame), the mix slider's centre mark on
// its value 0, and the master volume following the system volume.

#include "Source/screens/settings/MasterVolumeView.h"
#include "Source/screens/settings/MixingView.h"

#include "Source/Platform/SystemVolume/ScriptedSystemVolume.h"

#include <gtest/gtest.h>

TEST (MixingView, TheSliderLiesBetweenItsEndLabelsOverItsCentreMark)
{
    struct Case
    {
        double width, sliderX, sliderWidth, markCentre;
    };
    // The slider keeps 16 on both sides, so its width is the view's less 32, but not below 0: 200
    // gives 168, and both 20 and 0 give 0. The mark is at 16 plus half the slider's width: 16 + 84
    // = 100, or 16 when nothing is left.
    for (const auto k : { Case { 200.0, 16.0, 168.0, 100.0 }, Case { 568.0, 16.0, 536.0, 284.0 }, Case { 20.0, 16.0, 0.0, 16.0 },
                          Case { 0.0, 16.0, 0.0, 16.0 } })
    {
        settings::MixingView view ({ 0, 0, k.width, 71 });
        view.layoutSubviews();
        EXPECT_EQ (view.slider->getFrame(), ui::Rect (k.sliderX, 27, k.sliderWidth, 44)) << k.width;
        EXPECT_DOUBLE_EQ (view.centerLine->getFrame().getCentreX(), k.markCentre) << k.width;
        EXPECT_DOUBLE_EQ (view.centerLine->getFrame().getCentreY(), view.slider->getFrame().getCentreY()) << k.width;
        EXPECT_EQ (view.cueLabel->getFrame().getPosition(), juce::Point<double> (18, 12)) << k.width;
        EXPECT_DOUBLE_EQ (view.masterLabel->getFrame().getRight(), k.width - 15) << k.width;
    }
    settings::MixingView view ({ 0, 0, 200, 71 });
    view.layoutSubviews();
    EXPECT_EQ (view.cueLabel->getText(), "CUE");
    EXPECT_EQ (view.masterLabel->getText(), "MASTER");
    EXPECT_FALSE (view.centerLine->userInteractionEnabled);
    EXPECT_FALSE (view.centerLine->image->isNull());
    // The mark lies under the slider.
    const auto& children = view.subviews();
    // A view's place among its siblings. Earlier children are drawn first, so a smaller index
    // means lying underneath.
    const auto at = [&] (const ui::View* v) {
        return std::find_if (children.begin(), children.end(), [v] (auto& c) { return c.get() == v; }) - children.begin();
    };
    EXPECT_LT (at (view.centerLine.get()), at (view.slider.get()));
    // Value 0 of -1..1 puts the thumb's centre on the mark.
    view.slider->minimumValue = -1.0;
    view.slider->maximumValue = 1.0;
    view.slider->setValue (0.0);
    const auto& s = view.slider->getFrame();
    // The thumb's centre travels the slider's width less one diameter. At value 0 it is halfway,
    // so the diameter cancels out: 16 + 168 / 2 = 100, the mark's centre for a width of 200.
    const double thumbCentre = s.getX() + ui::Slider::thumbDiameter / 2
                               + (s.getWidth() - ui::Slider::thumbDiameter) * (view.slider->getValue() + 1.0) / 2.0;
    EXPECT_DOUBLE_EQ (thumbCentre, view.centerLine->getFrame().getCentreX());
}

TEST (MasterVolumeView, KeepsItsMarginsAndFollowsTheSystemVolume)
{
    // The volumes used here are exact as floats, so comparing them as doubles after the conversion
    // loses nothing.
    auto volume = std::make_shared<platform::ScriptedSystemVolume> (0.25f);
    platform::SystemVolume::shared().install (volume);
    for (const double width : { 200.0, 667.0, 10.0 })
    {
        settings::MasterVolumeView view ({ 0, 0, width, 44 });
        view.layoutSubviews();
        // A width of 10 is less than the two margins of 16 together, so the slider's width stops
        // at 0.
        const ui::Rect expected (16, 0, std::max (0.0, width - 32), 44);
        EXPECT_EQ (view.slider->getFrame(), expected) << width;
        // Whatever bounds are passed in.
        EXPECT_EQ (view.volumeSliderRectForBounds ({ 5, 5, 1000, 3 }), expected) << width;
        EXPECT_DOUBLE_EQ (view.slider->getValue(), 0.25) << width;
        // The slider only shows the volume; touches do not move it.
        EXPECT_FALSE (view.slider->userInteractionEnabled);
    }
    {
        settings::MasterVolumeView view ({ 0, 0, 300, 44 });
        volume->setVolume (0.75f);
        // No layout pass comes between the change and this check, so the view has to be told of
        // the change while it is alive.
        EXPECT_DOUBLE_EQ (view.slider->getValue(), 0.75);
    }
    // A change after the view went reaches nobody.
    volume->setVolume (0.5f);
    // The system volume is shared by the whole process, so the scripted one is taken out again
    // before the next test.
    platform::SystemVolume::shared().install (nullptr);
}
