/*
 * Lays out the headphone volume view at a narrow and a wide width and checks that the slider and
 * its end labels keep fixed margins from the view's edges.
 */
#include "Source/screens/settings/HeadphoneVolumeView.h"

#include <gtest/gtest.h>

TEST (HeadphoneVolumeView, TheSliderLiesBetweenItsEndLabels)
{
    for (const double width : { 300.0, 568.0 })
    {
        settings::HeadphoneVolumeView view ({ 0, 0, width, 71 });
        view.layoutSubviews();
        // The margin is 16 on both sides: width 300 gives a slider 268 wide, width 568 one of 536.
        EXPECT_EQ (view.slider->getFrame(), ui::Rect (16, 27, width - 32, 44)) << width;
        EXPECT_EQ (view.minLabel->getFrame().getPosition(), juce::Point<double> (18, 12)) << width;
        EXPECT_DOUBLE_EQ (view.maxLabel->getFrame().getRight(), width - 15) << width;
        EXPECT_EQ (view.maxLabel->getFrame().getY(), 12) << width;
        EXPECT_GT (view.maxLabel->getFrame().getWidth(), 0) << width;
        EXPECT_EQ (view.minLabel->getText(), "MIN");
        EXPECT_EQ (view.maxLabel->getText(), "MAX");
        EXPECT_EQ (view.maxLabel->getTextColour(), juce::Colours::black);
    }
}
