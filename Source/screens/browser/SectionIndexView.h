#pragma once

#include "Source/Platform/UI/View.h"

#include <functional>

namespace browser
{

class TableView;

// The section index at a list's right edge: the table's index titles for
// the page's tab and table type, one entry per section, stacked in the
// middle of the strip (squeezed when the strip is short); a touch on an entry (or a drag over them) brings
// that entry's section to the top of the list. Entries may repeat: each
// stands for its own section. Without titles the strip shows nothing and
// takes no touches.
//
// Threads: the main thread.
class SectionIndexView : public ui::View
{
public:
    static constexpr double kWidth = 16.0, kEntryHeight = 14.0;

    // The list the index moves (it outlives the index) and the page's
    // tab type and table type, read on every use.
    SectionIndexView (TableView& table, std::function<int()> tabType, std::function<int()> tableType);

    // Makes the index of `table` and adds it to `page` (the view that holds
    // the table), over what was added before.
    static std::shared_ptr<SectionIndexView> addTo (ui::View& page, TableView& table, std::function<int()> tabType,
                                                    std::function<int()> tableType);
    // Puts the index over the right edge of the table's frame, as high as
    // the table.
    void layoutOverTable();

    juce::StringArray titles() const;
    // The entry under a point of the strip; -1 for none.
    int entryAt (ui::Point p) const;
    // Brings the entry's section to the top of the list.
    void jumpTo (int entry);

    void draw (juce::Graphics& g) override;
    bool pointInside (ui::Point p) override;
    void touchesBegan (const ui::TouchSet& touches) override;
    void touchesMoved (const ui::TouchSet& touches) override;
    juce::String typeName() const override { return "SectionIndexView"; }

private:
    // The height of one entry (smaller when the strip can't hold them all)
    // and the top of the stacked entries.
    double entryHeight (int count) const;
    double entriesTop (int count) const;
    void follow (const ui::TouchSet& touches);

    TableView& table;
    std::function<int()> tabType, tableType;
};

} // namespace browser
