#pragma once

#include "Source/Platform/UI/ViewController.h"
#include "Source/Platform/UI/Window.h"
#include "RepaintAudit.h"

#include <memory>

namespace testkit
{

// A screen without a display: a key window of the given size in points with
// a root view controller, the clock in manual mode and the main screen set
// to the same size and scale. Touches are injected by view identifier or by
// point; nothing moves until the test advances the clock.
class HeadlessScreen
{
public:
    explicit HeadlessScreen (double width = 1334.0, double height = 750.0, double scale = 1.0);
    ~HeadlessScreen();

    ui::Window& window() { return *windowPtr; }
    std::shared_ptr<ui::Window> sharedWindow() { return windowPtr; }
    ui::ViewController& root() { return *rootController; }
    ui::View& rootView() { return *rootController->getView(); }

    // The view with that identifier (layout first); fails the test when none.
    ui::View& find (const juce::String& identifier);
    // The centre of a view, in window points.
    ui::Point centreOf (const juce::String& identifier);

    // A full tap (down and up at one point) on the view's centre or a point.
    void tap (const juce::String& identifier);
    void tapAt (ui::Point p);

    // Finger down, moves in `steps` even steps (1/60 s of clock apart), up.
    void drag (ui::Point from, ui::Point to, int steps = 10, int finger = 0);

    void down (ui::Point p, int finger = 0);
    void move (ui::Point p, int finger = 0);
    void up (ui::Point p, int finger = 0);

    void advance (double seconds);

    // Lays out and draws the whole window. Each render also checks that the
    // views asked for a repaint wherever their drawing changed since the
    // last one (RepaintAudit), and fails the test where one did not.
    juce::Image render();

    // The view tree as text, one view a line (see dumpViewTree).
    juce::String dump();

private:
    std::shared_ptr<ui::Window> windowPtr;
    std::shared_ptr<ui::ViewController> rootController;
    std::unique_ptr<RepaintAudit> audit;
};

} // namespace testkit
