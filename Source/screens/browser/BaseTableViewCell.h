#pragma once

#include "Source/Platform/UI/TableView.h"
#include "Source/screens/shell/CellOverlay.h"

#include <functional>

namespace browser
{

// Every browser row: black, a thin bottom border, a dimming overlay for a
// row that cannot be used, a light overlay while touched, and the row's
// position and editing flag. A selected row turns purple only while a
// controller is connected (its browse knob selects rows). Until the track
// cell exists, track rows fill the base cell's texts: the title, the
// artist under it, and the length and BPM on the right.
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
    std::shared_ptr<ui::Label> artistLabel;

    // Whether a controller is connected (the deck screen's flag; unset:
    // none).
    static std::function<bool()>& isConnectDevice();

    void clear();
    void setProperty (int sectionIn, int rowIn, bool editing);
    void setHighlighted (bool highlighted);
    void setSelected (bool selected) override;
    void updateCellColor (bool flag);
    // An unusable row (its file is gone) is dimmed.
    void setUsable (bool usable) { disableOverlay->setHidden (usable); }
    // The least track row: title, artist, length (seconds) and BPM (x 100;
    // 0 shows none).
    void setTrackTexts (const juce::String& title, const juce::String& artist, double seconds, std::uint32_t bpmTimes100);

    void layoutSubviews() override;
    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "BaseTableViewCell"; }

protected:
    // Subclasses call it at the end of their own set-up: the overlays lie
    // over everything they added.
    void createAndAddOverlayViews();
};

} // namespace browser
