#pragma once

#include "DeviceMidiReceiver.h"
#include "TableView.h"

namespace browser
{

// What a list hears of the controller through its table.
struct DeviceTableViewDelegate
{
    virtual ~DeviceTableViewDelegate() = default;
    // The highlight moved to this row.
    virtual void deviceRotaryValueRowAtIndexPath (ui::TableView::IndexPath path, int deckNo) { (void) path; (void) deckNo; }
    // The knob was pressed on this row.
    virtual void deviceRotaryOnRowAtIndexPath (ui::TableView::IndexPath path, int deckNo, bool forward)
    {
        (void) path; (void) deckNo; (void) forward;
    }
    // Load this row's track on the deck.
    virtual void deviceLoadOnRowAtIndexPath (ui::TableView::IndexPath path, int deckNo) { (void) path; (void) deckNo; }
};

// A browser list's table that the controller walks: a turn moves the
// selection a row at a time, across sections (over empty ones, never
// around the ends) and keeps it in the middle of the table; a press and a
// load are told to the list for the selected row.
//
// Threads: the main thread.
class DeviceTableView : public TableView, public DeviceMidiReceiver
{
public:
    explicit DeviceTableView (int tableType) : TableView (tableType) {}

    DeviceTableViewDelegate* tableDelegate = nullptr;

    void deviceMidiRotaryValue (int value, int deckNo) override;
    void deviceMidiRotaryOn (bool on, int deckNo, bool forward) override;
    void deviceMidiLoadOn (bool on, int deckNo) override;
    // Selects the row (when it exists), scrolls it to the middle and tells
    // the list.
    void deviceMidiRotaryValueRowAtIndexPath (ui::TableView::IndexPath path, int deckNo);

    juce::String typeName() const override { return "DeviceTableView"; }
};

} // namespace browser
