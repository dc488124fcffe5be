/*
 * Shows one recording as a row with title, duration and share button, and lets the title be edited
 * in place. setFileNameRowAtIndexPath looks the file up in the library and fills the row; text
 * colour and share art then follow from the audioID it stored. An edit runs from editTitle, which
 * brings up the text field in the label's place, to textFieldDidEndEditing, which hides it and
 * saves the title. Both call layoutSubviews, which swaps label and field.
 */
#include "FileCell.h"

#include "BrowseParams.h"
#include "BrowserListImages.h"
#include "TrackCell.h"

#include "Source/ComLib/DB/main/Browser/TrackInfoContainer.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/GestureRecognizer.h"
#include "Source/screens/shell/AppFont.h"

namespace browser
{
namespace
{
constexpr std::int64_t kFileCellRecordingType = 5;
const juce::Colour kFileCellText (230, 230, 230), kFileCellPlaying (80, 248, 0), kFileCellPlayed (75, 124, 54);
} // namespace

FileCell::FileCell (const juce::String& reuseIdentifier) : LoadableCell (reuseIdentifier)
{
    BrowserListImages::registerAll();
    title = std::make_shared<CellLabel> (fontSizeLarge, juce::Justification::centredLeft);
    // The recogniser stays attached for good; layoutSubviews switches the label's interaction on
    // only in edit mode, so taps elsewhere do not open the editor.
    auto tap = std::make_shared<ui::TapGestureRecognizer> ([this] (ui::GestureRecognizer&) { editTitle(); });
    title->addGestureRecognizer (tap);
    time = std::make_shared<CellLabel> (fontSizeSmall, juce::Justification::centred);
    editor = std::make_shared<ui::TextField>();
    editor->font = shell::AppFont::fontWithFontID (1, BrowseParams::sharedInstance().scaledFontSize (fontSizeLarge));
    editor->setBackgroundColour (juce::Colours::black);
    editor->textColour = kFileCellText;
    editor->setHidden (true);
    // Both ways of ending an edit lead to the same handler, which therefore has to cope with being
    // called twice for one edit.
    editor->addTarget (ui::Control::editingDidEnd | ui::Control::editingDidEndOnExit,
                       [this] (ui::Control&, ui::Control::Event) { textFieldDidEndEditing(); });
    titleEdit = std::make_shared<ui::Button>();
    titleEdit->setImage (ui::Image::named ("icon_brws_edit"));
    titleEdit->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { editTitle(); });
    menu = std::make_shared<ui::Button>();
    menu->identifier = "BrowseRecUpload";
    menu->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { onMenu(); });
    for (auto view : std::initializer_list<std::shared_ptr<ui::View>> { title, time, editor, titleEdit, menu })
        addSubview (view);
    createAndAddPlayingIcons();
    createAndAddOverlayViews();
    clear();
}

void FileCell::clear()
{
    BaseTableViewCell::clear();
    title->setTextColour (kFileCellText);
    time->setTextColour (kFileCellText);
    title->setText ({});
    time->setText ({});
    menu->setEnabled (true);
    filePath = {};
    storedTitle = {};
    // A uniqueId of 0 stands for no library record: it blocks saving a title and keeps the share
    // button on its plain image.
    audioID = { 1, 0, 1 };
}

void FileCell::setFileNameRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const juce::String& fileName, int)
{
    setProperty (path.section, path.row, editing);
    // The row is given a bare file name; the full path in the recordings folder is the key for the
    // library lookup, so it must be built first.
    filePath = juce::File (platform::DirectoryPath::directoryPath (platform::appDirRecording)).getChildFile (fileName).getFullPathName();
    const auto record = db::TrackInfoContainer::withFilePath (db::LBDBManager::sharedManager(), filePath);
    audioID = record.isValid() ? record.audioID() : AudioID { 0, 0, 0 };
    storedTitle = record.title();
    title->setText (storedTitle);
    time->setText (TrackCell::timeText (record.duration()));
    // Needs the new audioID, since the colour and the share image are both derived from it.
    updateCellColor (isSelected());
    setNeedsLayout();
}

void FileCell::updateCellColor (bool selected)
{
    LoadableCell::updateCellColor (selected);
    juce::Colour colour = kFileCellText;
    // The order is the priority: playing on either deck wins over already played, which wins over
    // selected. A selected row that is playing stays green.
    if (isPlayingAt (0, audioID) || isPlayingAt (1, audioID))
        colour = kFileCellPlaying;
    else if (isPlayed (audioID))
        colour = kFileCellPlayed;
    else if (selected)
        colour = juce::Colours::white;
    title->setTextColour (colour);
    time->setTextColour (colour);
    auto* library = db::DatabaseIF::getInstance();
    // One stored address, from either service, is enough for the shared image. The id test comes
    // first and spares a row without a record the lookups.
    const bool uploaded = audioID.uniqueId != 0
                          && (library->getMixcloudURL (audioID).isNotEmpty() || library->getSoundcloudURL (audioID).isNotEmpty());
    menuImageName = uploaded ? "btn_brws_shared_1nrm" : "btn_brws_share_1nrm";
    menu->setImage (ui::Image::named (menuImageName));
}

void FileCell::editTitle()
{
    // The extension is never part of the title's text.
    const auto text = title->getText();
    editor->setText (text.containsChar ('.') ? text.upToLastOccurrenceOf (".", false, false) : text);
    editor->setHidden (false);
    // The layout pass hides the label and gives the field its frame, so it belongs after the field
    // is shown and before typing begins.
    layoutSubviews();
    editor->beginEditing();
}

void FileCell::textFieldDidEndEditing()
{
    // Ending the edit below can raise the same event again: the flag stops a nested call, and the
    // hidden field stops one that comes later. The flag resets itself on every return.
    if (ending || editor->isHidden())
        return;
    const juce::ScopedValueSetter<bool> once (ending, true);
    if (editor->isEditing())
        editor->endEditing();
    editor->setHidden (true);
    layoutSubviews();
    const auto text = editor->getText();
    // Nothing to save for an empty or unchanged text or a row without a library record. The label
    // was never changed, so it comes back with the old title.
    if (text.isEmpty() || text == storedTitle || audioID.uniqueId == 0)
        return;
    auto& library = db::LBDBManager::sharedManager();
    // The search is limited to recordings, so a track of another type with the same title does not
    // stop the rename.
    if (library.getDataList (db::kTableMain, text, "title", (juce::int64) kFileCellRecordingType, "audioType").size() == 1)
    {
        auto alert = ui::AlertController::alert ({}, platform::LocalizedString::get ("CautionSameRecList"));
        alert->addAction ({ platform::LocalizedString::get ("CommonButtunOK"), ui::AlertController::ActionStyle::cancel, {} });
        ui::showAlert (alert);
        return;
    }
    // Only the library's title: the file and its cue sheet keep their names.
    if (db::DatabaseIF::getInstance()->updateTitle (audioID, text))
    {
        // Set only once the database has taken the title, so that the label and the value the next
        // edit is compared with both match the library.
        storedTitle = text;
        title->setText (text);
    }
}

void FileCell::onMenu()
{
    if (shareRequest)
        shareRequest (audioID, { section, row });
    else
        vqxfrm::LogSink::write ("browser: share of a recording asked for; no share menu");
}

void FileCell::layoutSubviews()
{
    LoadableCell::layoutSubviews();
    // Horizontal positions are design units times this factor: at 0.5 the time starts at 274.5 and
    // is 23 wide. The menu and pencil buttons scale only their position, not their size.
    const double scale = usableWidth() / kDesignWidth;
    const ui::Rect bounds = getBounds();
    time->setFrame ({ 549.0 * scale, 0.0, 46.0 * scale, height() });
    menu->setFrame ({ 615.0 * scale, 0.0, 52.0, 52.0 });
    // The inner call runs first: the first deck icon is laid out from 48, its result is where the
    // second begins, and the second's result is where the title or pencil begins.
    double start = layoutDeckIcon2 (audioID, layoutDeckIcon1 (audioID, 48.0, bounds), bounds);
    if (cellEditing)
    {
        menu->setHidden (true);
        titleEdit->setHidden (false);
        titleEdit->setFrame ({ (start + 12.0) * scale, 15.0, 22.0, 22.0 });
        const double x = titleEdit->getFrame().getRight() + 8.0 * scale;
        // At scale 1 with start 48 the pencil spans 60 to 82 and the title runs from 90 to 537, 12
        // short of the time. Outside edit mode it ends at the same 537. The clamp keeps a narrow
        // row from getting a negative width.
        title->setFrame ({ x, 0.0, std::max (0.0, time->getFrame().getX() - 12.0 * scale - x), height() });
        title->userInteractionEnabled = true;
    }
    else
    {
        menu->setHidden (false);
        titleEdit->setFrame ({});
        title->setFrame ({ start * scale, 0.0, std::max (0.0, (537.0 - start) * scale), height() });
        title->userInteractionEnabled = false;
    }
    title->addGradientMask();
    title->setHidden (isEditingTitle());
    if (isEditingTitle())
        editor->setFrame (title->getFrame());
}

} // namespace browser
