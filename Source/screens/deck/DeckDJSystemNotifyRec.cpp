#include "DeckDJSystemNotifyRec.h"

#include "DeckStateFormat.h"
#include "JogHeaderView.h"
#include "JogMainViewController.h"

namespace deck
{

void DeckDJSystemNotifyRec::changeRecordingState (JogMainViewController& screen, bool recording, const juce::String&, int)
{
    // The tracks heard are listed while the recording runs.
    if (recording)
        screen.startOnAirList();
    else
        screen.stopOnAirList();
    auto& header = screen.JogHeaderView_;
    if (header == nullptr || header->RecTimeLabel_ == nullptr)
        return;
    header->RecTimeLabel_->setHidden (! recording);
    header->Maker_->setHidden (recording);
    header->RecBtn_->setImage (ui::Image::named (recording ? "btn_rec_2slc" : "btn_rec_1nrm"));
}

void DeckDJSystemNotifyRec::updateRecordingTime (JogMainViewController& screen, int seconds)
{
    auto& header = screen.JogHeaderView_;
    if (header != nullptr && header->RecTimeLabel_ != nullptr)
        header->RecTimeLabel_->setText (DeckStateFormat::recordingTimeText (seconds));
}

} // namespace deck
