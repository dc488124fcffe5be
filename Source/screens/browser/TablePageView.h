#pragma once

#include "DeviceTableView.h"
#include "PageBaseView.h"

namespace browser
{

// A page whose content is one controller-driven table: the controller's
// events go to the table, the list items are the table's, and a help
// overlay stops the table where it is (pulled past its top: at its top).
//
// Threads: the main thread.
class TablePageView : public PageBaseView
{
public:
    std::shared_ptr<DeviceTableView> tableView;

    std::vector<db::BrowserItem> getListItem() override;
    void reloadVisibleRows() override;
    void onShowPopHint() override;

    void deviceMidiRotaryValue (int value, int deckNo) override;
    void deviceMidiRotaryOn (bool on, int deckNo, bool forward) override;
    void deviceMidiLoadOn (bool on, int deckNo) override;

    juce::String typeName() const override { return "TablePageView"; }
};

} // namespace browser
