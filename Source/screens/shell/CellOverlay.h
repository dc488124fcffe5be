#pragma once

#include "Source/Platform/UI/View.h"

namespace shell
{

// A mark a browser table cell lays over its content: a translucent colour,
// sized with the content, hidden at first and never taking touches.
//
// Threads: the main thread only.
class CellOverlay : public ui::View
{
protected:
    CellOverlay (ui::Rect frame, juce::Colour colour);
};

// The selected cell's mark: white at alpha 0.15.
class SelectionOverlay : public CellOverlay
{
public:
    explicit SelectionOverlay (ui::Rect frame = {}) : CellOverlay (frame, juce::Colours::white.withAlpha (0.15f)) {}
    juce::String typeName() const override { return "SelectionOverlay"; }
};

// The disabled cell's mark: black at alpha 0.4.
class DisableOverlay : public CellOverlay
{
public:
    explicit DisableOverlay (ui::Rect frame = {}) : CellOverlay (frame, juce::Colours::black.withAlpha (0.4f)) {}
    juce::String typeName() const override { return "DisableOverlay"; }
};

} // namespace shell
