#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <memory>

namespace deck
{

class JogHeaderView;

// The header's display-mode pull-down: a beak and a body with the three
// mode buttons, horizontal waveforms (tag 1), jog (tag 0) and vertical
// waveforms (tag 2). A mode button closes the pull-down first, then asks
// for its mode.
//
// Threads: the main thread only.
class PopupDisplaySelectBtn : public ui::View
{
public:
    explicit PopupDisplaySelectBtn (JogHeaderView& header);

    void creatView();
    // Hides the pull-down and the screen's backdrop behind it.
    void btnDisplaySelectOff();

    std::shared_ptr<ui::Button> JogBtn_, HorizontalWaveBtn_, VerticalWaveBtn_;

    juce::String typeName() const override { return "PopupDisplaySelectBtn"; }

private:
    JogHeaderView& jogHeaderView;
    std::shared_ptr<ui::ImageView> beak, body;
    std::shared_ptr<ui::View> separators[2];
};

} // namespace deck
