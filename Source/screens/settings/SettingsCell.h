#pragma once

#include "Source/Platform/UI/TableView.h"

#include <algorithm>

namespace settings
{

// A settings page's row: a table cell whose title may be centred on the
// whole row (the firmware, account and centred link rows) rather than in
// the title's usual left part.
//
// Threads: the main thread only.
class SettingsCell : public ui::TableViewCell
{
public:
    using ui::TableViewCell::TableViewCell;

    bool centredTitle = false;

    void layoutSubviews() override
    {
        ui::TableViewCell::layoutSubviews();
        if (centredTitle)
            textLabel->setFrame ({ kMargin, 0.0, std::max (0.0, width() - 2.0 * kMargin), height() });
    }

    juce::String typeName() const override { return "SettingsCell"; }

private:
    static constexpr double kMargin = 15.0;
};

} // namespace settings
