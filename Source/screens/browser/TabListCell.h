#pragma once

#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/TableView.h"

namespace browser
{

// A row of the library pop-up: the library's icon and its name in black.
//
// Threads: the main thread.
class TabListCell : public ui::TableViewCell
{
public:
    explicit TabListCell (const juce::String& reuseIdentifier);

    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> label;

    int tabModeType() const { return mode; }
    // Shows library `mode` (0 My Music, 1 Beatport, 2 SoundCloud, 3 Files).
    void setTabModeType (int mode);

    // The row's text and icon for a library mode (empty for another value).
    static juce::String textOf (int mode);
    static juce::String iconOf (int mode);

    void layoutSubviews() override;
    juce::String typeName() const override { return "TabListCell"; }

private:
    int mode = 0;
};

} // namespace browser
