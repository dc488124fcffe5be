#pragma once

#include "Source/Platform/UI/Button.h"

#include <memory>

namespace deck
{

class JogMainViewController;

// The thin strip that stands in the centre panel's place while a controller
// of the compact family is connected (the controller carries play, cue,
// sync and the crossfader): only the transition-effect button and its edit
// button, made and wired as the centre panel's pair, at the centre panel's
// x positions and widths on a 667 × 37 design base. The deck screen treats
// both pairs alike: arming, the chosen effect's title and the automix lock
// reach both.
//
// Threads: the main thread only.
class JogTikocView : public ui::View
{
public:
    explicit JogTikocView (JogMainViewController& screen) : jmvc (screen) {}

    // Makes the two buttons once, then lays them out.
    void createView();
    void resizeObject();

    std::shared_ptr<ui::Button> TransitionBtn_, TransitionEditBtn_;

    juce::String typeName() const override { return "JogTikocView"; }

private:
    JogMainViewController& jmvc;
};

} // namespace deck
