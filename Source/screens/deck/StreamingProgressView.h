#pragma once

#include "Source/Platform/UI/View.h"

#include <memory>

namespace deck
{

// A deck's download progress bar: a grey track with a purple fill from the
// left edge over the fetched fraction.
//
// Threads: the main thread only.
class StreamingProgressView : public ui::View
{
public:
    StreamingProgressView();

    // 0..1 (values outside are clamped).
    void setProgress (double value);
    double getProgress() const { return progress; }

    void layoutSubviews() override;
    juce::String typeName() const override { return "StreamingProgressView"; }

private:
    std::shared_ptr<ui::View> fill;
    double progress = 0.0;
};

} // namespace deck
