#pragma once

#include "Source/Platform/UI/View.h"

namespace share
{

// The root view of a sharing screen: each layout pass first places the
// screen's controls (the owner's viewWillLayoutSubviews).
//
// Threads: the main thread only.
template <typename Owner>
class ShareRootView : public ui::View
{
public:
    ShareRootView (Owner& screen, const char* name) : owner (screen), typeText (name) {}
    void layoutSubviews() override { owner.viewWillLayoutSubviews(); }
    juce::String typeName() const override { return typeText; }

private:
    Owner& owner;
    const char* const typeText;
};

} // namespace share
