#pragma once

#include "Source/Platform/UI/Window.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace testkit
{

// Checks that a window's views ask for a repaint wherever what they draw
// changes: it keeps the picture of the window as the window host keeps its
// frame, paints into it only the areas the views asked for since the last
// check, and compares it with the whole window painted afresh. A view that
// changed what it draws without asking leaves its old pixels in the kept
// picture, and the check finds them.
//
// It takes the window's repaint requests for as long as both live (passing
// them on to whoever took them before); a window gone first ends the checks.
class RepaintAudit
{
public:
    explicit RepaintAudit (std::shared_ptr<ui::Window> window);
    ~RepaintAudit();

    RepaintAudit (const RepaintAudit&) = delete;
    RepaintAudit& operator= (const RepaintAudit&) = delete;

    // Paints what was asked for into the kept picture and compares it with a
    // whole paint: the pixels (device coordinates) outside the areas asked
    // for that differ, as the smallest rectangle around them; empty when
    // none. (Inside them every pixel was painted again; only the edges cut
    // by the clip may blend a little differently.) The kept picture is
    // then the whole paint, so each fault is reported once.
    juce::Rectangle<int> check();
    // Checks as check() does and says what it found, for a test failure:
    // empty when nothing changed without asking, else the pixels, their
    // rectangle and the views there.
    juce::String checkAndDescribe();
    // The pixels that differed at the last check.
    int differingPixels() const { return lastDiffering; }
    // What was asked for before the last check.
    const juce::RectangleList<int>& askedAtLastCheck() const { return lastAsked; }

private:
    juce::Image paintWhole (ui::Window& shown);

    std::weak_ptr<ui::Window> window;
    std::function<void (ui::Rect)> previous;
    juce::RectangleList<int> asked, lastAsked;
    juce::Image kept;
    int lastDiffering = 0;
};

// The views (deepest first) whose shown frames meet `pixels` (device
// coordinates): where a repaint fault lies.
juce::String viewsAt (ui::Window& window, juce::Rectangle<int> pixels);

} // namespace testkit
