#include "BaseTableViewCell.h"

#include "BrowseParams.h"

#include "Source/Platform/UI/Screen.h"
#include "Source/screens/shell/AppFont.h"

namespace browser
{

namespace
{
const juce::Colour kRowText (230, 230, 230);
const juce::Colour kSelectedRow (65, 56, 176);
const juce::Colour kBorder (46, 46, 50);
} // namespace

std::function<bool()>& BaseTableViewCell::isConnectDevice()
{
    static std::function<bool()> connected;
    return connected;
}

BaseTableViewCell::BaseTableViewCell (const juce::String& reuseIdentifier) : ui::TableViewCell (reuseIdentifier)
{
    setBackgroundColour (juce::Colours::black);
    const auto& params = BrowseParams::sharedInstance();
    textLabel->setFont (shell::AppFont::fontWithFontID (1, params.scaledFontSize (fontSizeLarge)));
    textLabel->setTextColour (kRowText);
    textLabel->setJustification (juce::Justification::bottomLeft);
    artistLabel = std::make_shared<ui::Label>();
    artistLabel->setFont (shell::AppFont::fontWithFontID (1, params.scaledFontSize (fontSizeSmall)));
    artistLabel->setTextColour (juce::Colour (128, 128, 128));
    artistLabel->setJustification (juce::Justification::topLeft);
    addSubview (artistLabel);
    detailLabel->setFont (shell::AppFont::fontWithFontID (1, params.scaledFontSize (fontSizeSmall)));
    detailLabel->setTextColour (kRowText);
    createAndAddOverlayViews();
}

void BaseTableViewCell::createAndAddOverlayViews()
{
    border = std::make_shared<ui::View>();
    border->setBackgroundColour (kBorder);
    border->userInteractionEnabled = false;
    addSubview (border);
    disableOverlay = std::make_shared<shell::DisableOverlay>();
    selectOverlay = std::make_shared<shell::SelectionOverlay>();
    addSubview (disableOverlay);
    addSubview (selectOverlay);
}

void BaseTableViewCell::clear()
{
    section = 0;
    row = 0;
    cellEditing = false;
    disableOverlay->setHidden (true);
    selectOverlay->setHidden (true);
    updateCellColor (false);
}

void BaseTableViewCell::setProperty (int sectionIn, int rowIn, bool editing)
{
    section = sectionIn;
    row = rowIn;
    cellEditing = editing;
}

void BaseTableViewCell::setHighlighted (bool highlighted)
{
    updateCellColor (highlighted);
    selectOverlay->setHidden (! highlighted);
}

void BaseTableViewCell::setSelected (bool selected)
{
    ui::TableViewCell::setSelected (selected);
    updateCellColor (selected);
}

void BaseTableViewCell::updateCellColor (bool flag)
{
    const auto& connected = isConnectDevice();
    setBackgroundColour (flag && connected && connected() ? kSelectedRow : juce::Colours::black);
}

void BaseTableViewCell::setTrackTexts (const juce::String& title, const juce::String& artist, double seconds, std::uint32_t bpmTimes100)
{
    textLabel->setText (title);
    artistLabel->setText (artist);
    const int whole = (int) std::max (0.0, seconds);
    auto detail = juce::String::formatted ("%d:%02d", whole / 60, whole % 60);
    if (bpmTimes100 > 0)
        detail << "   " << juce::String ((double) bpmTimes100 / 100.0, 1) << " BPM";
    detailLabel->setText (detail);
}

void BaseTableViewCell::layoutSubviews()
{
    const double w = width(), h = height();
    const double l = 15.0 + (double) BrowseParams::sharedInstance().safeAreaL;
    textLabel->setFrame ({ l, 0.0, std::max (0.0, w * 0.7 - l), h * 0.55 });
    artistLabel->setFrame ({ l, h * 0.55, std::max (0.0, w * 0.7 - l), h * 0.45 });
    detailLabel->setFrame ({ w * 0.7, 0.0, std::max (0.0, w * 0.3 - 15.0), h });
    const double line = ui::Screen::scaledValue (1.0);
    border->setFrame ({ 0.0, h - line, w, line });
    disableOverlay->setFrame (getBounds());
    selectOverlay->setFrame (getBounds());
}

void BaseTableViewCell::draw (juce::Graphics&)
{
    // The row's own colours only: no platform selection or separator.
}

} // namespace browser
