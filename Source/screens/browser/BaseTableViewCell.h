#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/TableView.h"
#include "Source/screens/shell/CellOverlay.h"

#include <functional>

namespace browser
{

// Every browser row: black, a thin bottom border, a dimming overlay for a
// row that cannot be used, a light overlay while touched, and the row's
// position and editing flag. A selected row turns purple only while a
// controller is connected (its browse knob selects rows).
//
// Threads: the main thread.
class BaseTableViewCell : public ui::TableViewCell
{
public:
    explicit BaseTableViewCell (const juce::String& reuseIdentifier);

    bool cellEditing = false;
    int section = 0, row = 0;
    double fontSizeLarge = 17.0, fontSizeSmall = 14.0;
    std::shared_ptr<ui::View> border;
    std::shared_ptr<shell::DisableOverlay> disableOverlay;
    std::shared_ptr<shell::SelectionOverlay> selectOverlay;

    // Whether a controller is connected (the deck screen's flag; unset:
    // none).
    static std::function<bool()>& isConnectDevice();

    void clear();
    void setProperty (int sectionIn, int rowIn, bool editing);
    void setHighlighted (bool highlighted);
    void setSelected (bool selected) override;
    // The background of a selected or highlighted row; subclasses add
    // their own looks after it.
    virtual void updateCellColor (bool flag);
    // An unusable row (its file is gone) is dimmed.
    void setUsable (bool usable) { disableOverlay->setHidden (usable); }

    // The add-to-playlist toggle of a row: "btn_brws_add_1nrm", selected
    // "btn_brws_check_1nrm", its image scaled to fit.
    static std::shared_ptr<ui::Button> createTagButton();

    // The bottom hairline: the cell's width, one physical pixel high, at the
    // bottom; the border is laid there.
    ui::Rect borderRect() const;

    void layoutSubviews() override;
    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "BaseTableViewCell"; }

protected:
    // Made by the constructor; subclasses call it again at the end of their
    // own set-up, which brings the overlays over everything they added.
    void createAndAddOverlayViews();
};

} // namespace browser
