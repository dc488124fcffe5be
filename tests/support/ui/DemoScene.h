#pragma once

#include "Source/Platform/UI/View.h"

#include <memory>

namespace testkit
{

// A screen of 1334 × 750 points that shows what the view layer draws:
// buttons in their four states, a label in each application font (and one
// outlined, one attributed), a slider, a switch, a table and a drawing-layer
// view with lines, gradients and a text texture. The normal-state button
// ("button.normal") counts its presses.
struct DemoScene
{
    static constexpr double width = 1334.0, height = 750.0;

    // Builds the scene into `root` (the root controller's view).
    explicit DemoScene (ui::View& root);
    ~DemoScene();

    int presses = 0;

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
};

} // namespace testkit
