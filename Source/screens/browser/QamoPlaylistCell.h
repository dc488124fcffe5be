#pragma once

#include "BaseTableViewCell.h"
#include "CellLabel.h"

#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/TextField.h"

namespace browser
{

// A row of the library's own playlists on the playlists page: the name,
// the menu button (the playlist's menu: start the automix with it) and,
// while the page edits, a rename button in front of the name. Renaming
// turns the name into a text field; the text is stored when typing ends,
// as typed (no trimming, no length limit); an empty or blank text keeps
// the stored name. A long name is drawn cut (faded at its end) and stored
// whole.
//
// Threads: the main thread.
class QamoPlaylistCell : public BaseTableViewCell
{
public:
    explicit QamoPlaylistCell (const juce::String& reuseIdentifier);

    std::shared_ptr<ui::TextField> name;
    std::shared_ptr<CellLabel> label;
    std::shared_ptr<ui::Button> menuButton, editTitleButton;
    // The page's mode: 0 browse, 1 filling another playlist, 2 choosing the
    // playlist that receives a track.
    int mode = 0;
    db::TaglistInfoContainer taglistInfo;

    void setItemRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::TaglistInfoContainer& info, int pageMode);
    void updateCellColor (bool flag) override;
    void enableMenu (bool flag) { menuButton->setEnabled (flag); }
    // Opens the text field over the name.
    void editTitle();
    bool isEditingTitle() const { return ! name->isHidden(); }
    // The end of typing: stores the text (see above).
    void textFieldDidEndEditing();
    // Shows the playlist's menu beside the menu button.
    void onMenu();

    void layoutSubviews() override;
    juce::String typeName() const override { return "QamoPlaylistCell"; }

private:
    bool ending = false;
};

} // namespace browser
