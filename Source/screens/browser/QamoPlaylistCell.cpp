/*
 * Draws one library playlist's row and renames it in place. A label shows the name and a text
 * field lies in the same frame; one of them is hidden while the other is in use, and the field
 * being visible is what marks a rename as open. A tap on the label or on the edit button opens the
 * field, the end of typing stores the text, and both controls are then filled again from
 * taglistInfo, the cell's copy of the playlist's record.
 */
#include "QamoPlaylistCell.h"

#include "BrowseParams.h"
#include "BrowserListImages.h"
#include "CellPopup.h"
#include "LoadableCell.h"

#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/Platform/UI/GestureRecognizer.h"
#include "Source/screens/shell/AppFont.h"

namespace browser
{
namespace
{
constexpr int kQamoPlaylistTableType = 2;
constexpr double kQamoNameTop = 16.0, kQamoPopupWidth = 300.0;
const juce::Colour kQamoNameText (230, 230, 230), kQamoNameDimmed (89, 89, 89);
} // namespace

QamoPlaylistCell::QamoPlaylistCell (const juce::String& reuseIdentifier) : BaseTableViewCell (reuseIdentifier)
{
    BrowserListImages::registerAll();
    auto& params = BrowseParams::sharedInstance();
    name = std::make_shared<ui::TextField>();
    name->font = shell::AppFont::fontWithFontID (1, params.scaledFontSize (fontSizeLarge));
    name->textColour = kQamoNameText;
    name->setEnabled (false);
    name->setHidden (true);
    // One handler serves both events, so a single rename can report its end twice;
    // textFieldDidEndEditing guards against that.
    name->addTarget (ui::Control::editingDidEnd | ui::Control::editingDidEndOnExit,
                     [this] (ui::Control&, ui::Control::Event) { textFieldDidEndEditing(); });
    label = std::make_shared<CellLabel> (fontSizeLarge, juce::Justification::centredLeft);
    label->setTextColour (kQamoNameText);
    auto tap = std::make_shared<ui::TapGestureRecognizer> ([this] (ui::GestureRecognizer&) { editTitle(); });
    label->addGestureRecognizer (tap);
    menuButton = std::make_shared<ui::Button>();
    menuButton->setBackgroundImage (ui::Image::named ("btn_brws_menu_2slc"));
    menuButton->identifier = "BrowsePlaylistMenu";
    menuButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { onMenu(); });
    editTitleButton = std::make_shared<ui::Button>();
    editTitleButton->setBackgroundImage (ui::Image::named ("icon_brws_edit"));
    editTitleButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { editTitle(); });
    addSubview (menuButton);
    addSubview (editTitleButton);
    addSubview (label);
    addSubview (name);
    createAndAddOverlayViews();
}

void QamoPlaylistCell::setItemRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::TaglistInfoContainer& info, int pageMode)
{
    setProperty (path.section, path.row, editing);
    taglistInfo = info;
    name->setText (info.name);
    label->setText (info.name);
    mode = pageMode;
    setNeedsLayout();
}

// Only the field changes here, and only until the next layout, which sets the normal or dimmed
// colour again.
void QamoPlaylistCell::updateCellColor (bool flag)
{
    BaseTableViewCell::updateCellColor (flag);
    name->textColour = flag ? juce::Colours::white : kQamoNameText;
}

void QamoPlaylistCell::editTitle()
{
    // Typing starts from the stored name, not from whatever an earlier edit left in the field.
    name->setText (taglistInfo.name);
    name->setHidden (false);
    name->setEnabled (true);
    label->setHidden (true);
    name->beginEditing();
}

void QamoPlaylistCell::textFieldDidEndEditing()
{
    // Return ends the editing, which reports its end once more.
    if (ending || name->isHidden())
        return;
    // Set before endEditing, which calls back into this method; the setter restores the flag when
    // the method returns.
    const juce::ScopedValueSetter<bool> once (ending, true);
    if (name->isEditing())
        name->endEditing();
    name->setEnabled (false);
    name->setHidden (true);
    label->setHidden (false);
    const auto text = name->getText();
    // The trim only tests for blank text: "   " keeps the old name, while " Mix " is stored with
    // its spaces.
    if (text.trim().isNotEmpty())
    {
        auto& library = db::LBDBManager::sharedManager();
        db::LBDBData row;
        row.name = text;
        row.nameID = taglistInfo.taglistID;
        // The cell's copy changes only when the playlist is still found and the update succeeds;
        // otherwise the lines below put the old name back on screen.
        if (library.findTagList (row.nameID) && library.updateTagList (row))
            taglistInfo.name = text;
    }
    name->setText (taglistInfo.name);
    label->setText (taglistInfo.name);
}

void QamoPlaylistCell::onMenu()
{
    auto popup = std::make_shared<CellPopup> (taglistInfo.taglistID, ui::TableView::IndexPath { section, row });
    // The menus must be created before the popup is sized, since its height is the row height
    // times their number.
    popup->createMenus (kQamoPlaylistTableType);
    popup->preferredContentSize = { kQamoPopupWidth, CellPopup::kRowHeight * popup->numOfMenus() };
    popup->popoverSourceView = menuButton.get();
    popup->popoverSourceRect = menuButton->getBounds();
    if (auto* owner = parentViewController())
        owner->present (popup, true);
}

void QamoPlaylistCell::layoutSubviews()
{
    BaseTableViewCell::layoutSubviews();
    const auto& params = BrowseParams::sharedInstance();
    // Sizes are given for the design width and scaled to the usable one: at half the design width
    // the scale is 0.5 and the 22-point button becomes 11 points.
    const double scale = LoadableCell::usableWidth() / LoadableCell::kDesignWidth;
    const double fieldHeight = std::ceil (name->font->getHeight());
    const double button = 22.0 * scale;
    // Centres the button vertically: in a row 60 points high, a 22-point button starts at (60 -
    // 22) / 2 = 19.
    const double centre = (height() - button) / 2.0;
    label->setText (name->getText());
    double x = 48.0 * scale, w = 567.0 * scale;
    if (cellEditing)
    {
        editTitleButton->setFrame ({ 24.0 * scale, centre, button, button });
        menuButton->setHidden (true);
        label->userInteractionEnabled = true;
        x = 58.0 * scale;
        w = 523.0 * scale;
        // A layout during a rename must not bring the label back over the open field.
        label->setHidden (! name->isHidden());
    }
    else
    {
        // The rename button is put away by a frame of zero size, not by hiding it.
        editTitleButton->setFrame ({ 48.0 * scale, centre, 0.0, 0.0 });
        label->setHidden (false);
        name->setHidden (true);
        label->userInteractionEnabled = false;
        // The menu button shows in browse mode only.
        menuButton->setHidden (mode != 0);
    }
    name->setFrame ({ x, kQamoNameTop, w, fieldHeight });
    label->setFrame ({ x, kQamoNameTop, w, fieldHeight });
    label->addGradientMask();
    const double menu = 52.0 * scale;
    menuButton->setFrame ({ width() - menu - params.safeAreaR, 0.0, menu, menu });
    const auto colour = userInteractionEnabled ? kQamoNameText : kQamoNameDimmed;
    name->textColour = colour;
    label->setTextColour (colour);
}

} // namespace browser
