#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <memory>
#include <vector>

namespace deck
{

class PerformanceSelectPaneleDelegate;

// A deck's performance chooser: eight items by panel id (EQ, hot cue, auto
// loop, manual loop, XY effect, pad effect, sampler, "Panel Close"), each a
// button (tag = id, identifier "PerformP_<id>") with its text (label tag
// -89) and a hidden check mark (tag -90). Touching an item tells the
// delegate its id. Two rows of four in the horizontal-waveform layout, four
// rows of two otherwise.
//
// Threads: the main thread only.
class PerformanceSelectPanele : public ui::ImageView
{
public:
    using ui::ImageView::ImageView;

    static constexpr int kItems = 8;
    static constexpr int kLabelTag = -89, kCheckTag = -90;

    // Builds the base image and the eight items (the argument is not used).
    void createView (int);
    // Lays the items out for the display mode (0 jog, 1 horizontal
    // waveform, 2 vertical waveform).
    void resizeObject (int displayMode);
    void btnSelectPerformanceDidPush (ui::View& item);
    // Shows the check mark on the item `id` alone (none for an id out of
    // range).
    void showCheck (int id);

    PerformanceSelectPaneleDelegate* delegate = nullptr;
    std::shared_ptr<ui::ImageView> BackImgView_;
    std::vector<std::shared_ptr<ui::Button>> btnArray_;

    // The item texts by id.
    static juce::String itemText (int id);

    juce::String typeName() const override { return "PerformanceSelectPanele"; }
};

} // namespace deck
