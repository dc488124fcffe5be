#pragma once

#include "CellLabel.h"
#include "LoadableCell.h"

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/TextField.h"

#include <functional>

namespace browser
{

// A row of the recordings list: the recording's library title, its length
// and the share button; in the list's edit a pencil (or a tap on the title)
// opens a text field that renames the recording in the library (the file
// keeps its name). A rename to an empty text or to the same title does
// nothing; a rename to the title of exactly one other recording is refused
// with the "CautionSameRecList" alert.
//
// Threads: the main thread.
class FileCell : public LoadableCell
{
public:
    explicit FileCell (const juce::String& reuseIdentifier);

    std::shared_ptr<CellLabel> title, time;
    std::shared_ptr<ui::TextField> editor;
    std::shared_ptr<ui::Button> titleEdit, menu;
    juce::String filePath;
    // The share button's image name ("btn_brws_shared_1nrm" once uploaded).
    juce::String menuImageName;

    void setFileNameRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const juce::String& fileName, int tableType);
    void clear();
    void updateCellColor (bool selected) override;
    void editTitle();
    bool isEditingTitle() const { return ! editor->isHidden(); }
    // The end of typing: renames (see above).
    void textFieldDidEndEditing();
    // The share button: the recording's share request.
    void onMenu();

    // Where a share request goes (the page's share menu); unset, the
    // request is only logged.
    using ShareRequest = std::function<void (const AudioID& track, ui::TableView::IndexPath path)>;
    ShareRequest shareRequest;

    void layoutSubviews() override;
    juce::String typeName() const override { return "FileCell"; }

private:
    juce::String storedTitle;
    bool ending = false;
};

} // namespace browser
