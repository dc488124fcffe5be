/*
 * Handles the grid, SET and RESET buttons of a deck. One flag per deck in waves.GridViewDisp says
 * whether its panel is open, and the panels of both layouts are redrawn together from it, so they
 * agree after a layout change. SET and RESET pass their edit to the deck's player once the track
 * has been checked, while gridEditConfirm keeps the SET buttons enabled only when the facade
 * accepts an edit.
 */
#include "DeckButton_Grid.h"

#include "CautionAlert.h"
#include "DeckZoomWaves.h"
#include "HorizontalWaveView.h"
#include "JogMainViewController.h"
#include "VerticalWaveView.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/UI/Image.h"

namespace deck
{

namespace
{
int deckOf (int number) { return number == 1 ? 0 : 1; }
const juce::Colour kCaptionNormal { 112, 112, 112 };
const juce::Colour kCaptionHighlight { 255, 255, 255 };

// The grid SET and RESET controls of one waveform panel (either layout).
template <typename Panel>
void showGridPanel (Panel* panel, size_t d, bool open)
{
    // A layout whose view has not been handed over is skipped, and the other one is still updated.
    if (panel == nullptr)
        return;
    panel->GridView_[d]->image = ui::Image::named (open ? "btn_general_2slc" : "btn_general_1nrm");
    panel->GridLabel_[d]->setTextColour (open ? kCaptionHighlight : kCaptionNormal);
    for (ui::View* v : { (ui::View*) panel->GridSetView_[d].get(), (ui::View*) panel->GridSetBtn_[d].get(),
                         (ui::View*) panel->GridResetView_[d].get(), (ui::View*) panel->GridResetBtn_[d].get() })
        v->setHidden (! open);
}
} // namespace

bool DeckButton_Grid::isDemoTrackCaution (int deckNumber)
{
    // The range test comes first, so isDemoTrack is asked only for deck index 0 or 1. Any other
    // number counts as not being a demo track.
    if ((deckNumber != 1 && deckNumber != 2) || ! waves.isDemoTrack (deckNumber - 1))
        return false;
    CautionAlert::show (kCautionDemoTrack);
    return true;
}

void DeckButton_Grid::gridEditConfirm (int deckNumber)
{
    const int d = deckOf (deckNumber);
    auto* facade = waves.screen.getDJSystemFunction_();
    // Without a facade the SET buttons of both layouts end up disabled.
    const bool usable = facade != nullptr && facade->confirmGridEdit (d);
    if (horizontal != nullptr && horizontal->GridSetBtn_[(size_t) d] != nullptr)
        horizontal->GridSetBtn_[(size_t) d]->setEnabled (usable);
    if (vertical != nullptr && vertical->GridSetBtn_[(size_t) d] != nullptr)
        vertical->GridSetBtn_[(size_t) d]->setEnabled (usable);
}

void DeckButton_Grid::btnGridDidPush (int tag)
{
    const int d = deckOf (tag);
    if (waves.beats (d).empty())
    {
        CautionAlert::show (kCautionNoBeats);
        return;
    }
    const bool open = waves.GridViewDisp[(size_t) d];
    // Only opening is refused for a demo track, so a panel left open can still be closed. SET is
    // re-evaluated just before it becomes visible.
    if (! open && isDemoTrackCaution (d + 1))
        return;
    if (! open)
        gridEditConfirm (d + 1);
    showGridPanel (horizontal, (size_t) d, ! open);
    showGridPanel (vertical, (size_t) d, ! open);
    waves.GridViewDisp[(size_t) d] = ! open;
}

void DeckButton_Grid::btnGridSetDidPush (int tag)
{
    if (isDemoTrackCaution (tag))
        return;
    auto* facade = waves.screen.getDJSystemFunction_();
    // Unlike the grid button, SET refuses a tag other than 1 or 2 instead of taking it as deck 2.
    // The edit is confirmed again, as the answer may have changed since the panel was opened.
    if ((tag != 1 && tag != 2) || facade == nullptr || ! facade->confirmGridEdit (tag - 1))
        return;
    auto* player = facade->getPlayer (tag - 1);
    // A second SET within the grid timer's half second changes nothing.
    if (player == nullptr || player->isTimerRunning (djplay::UiPlayer::kGridTimer))
        return;
    player->editGrid (djplay::UiPlayer::GridEdit::setDownbeat);
}

void DeckButton_Grid::btnGridResetDidPush (int tag)
{
    if (isDemoTrackCaution (tag))
        return;
    auto* facade = waves.screen.getDJSystemFunction_();
    auto* player = (tag == 1 || tag == 2) && facade != nullptr ? facade->getPlayer (tag - 1) : nullptr;
    const auto* record = player != nullptr ? player->getTrackRecord() : nullptr;
    // RESET needs a loaded track with a location, but does not ask confirmGridEdit.
    if (record == nullptr || record->location.isEmpty())
        return;
    player->editGrid (djplay::UiPlayer::GridEdit::reset);
}

} // namespace deck
