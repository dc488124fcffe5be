/*
 * Turns the recorder's start, tick and stop reports into header changes and, at the stop, into a
 * cue sheet. A start report begins the on-air list; a stop report goes to createCueSheet, which
 * stops the list before reading it, so what screen.onAirArray holds by then becomes the sheet's
 * tracks. The text is built whole in memory by cueSheetText and handed to the file writer in one
 * call.
 */
#include "DeckDJSystemNotifyRec.h"

#include "DeckStateFormat.h"
#include "JogHeaderView.h"
#include "Source/Platform/Foundation/AtomicFileWriter.h"

namespace deck
{

void DeckDJSystemNotifyRec::changeRecordingState (JogMainViewController& screen, bool recording, const juce::String& filePath, int result)
{
    // The tracks heard are listed while the recording runs.
    if (recording)
        screen.startOnAirList();
    auto& header = screen.JogHeaderView_;
    // Only the header work depends on this test; the on-air list and the cue sheet are handled
    // without a header too.
    if (header != nullptr && header->RecTimeLabel_ != nullptr)
    {
        header->RecTimeLabel_->setHidden (! recording);
        header->Maker_->setHidden (recording);
        header->RecBtn_->setImage (ui::Image::named (recording ? "btn_rec_2slc" : "btn_rec_1nrm"));
    }
    if (! recording)
        createCueSheet (screen, false, filePath, result);
}

void DeckDJSystemNotifyRec::updateRecordingTime (JogMainViewController& screen, int seconds)
{
    auto& header = screen.JogHeaderView_;
    if (header != nullptr && header->RecTimeLabel_ != nullptr)
        header->RecTimeLabel_->setText (DeckStateFormat::recordingTimeText (seconds));
}

void DeckDJSystemNotifyRec::createCueSheet (JogMainViewController& screen, bool, const juce::String& filePath, int result)
{
    screen.stopOnAirList();
    // Tested after the stop, so the on-air timer ends for every result, even one that leaves no
    // sheet.
    if (screen.onAirArray.empty() || (result != kResultFinished && result != kResultStorageShortage))
        return;
    // juce::File expects an absolute path, so an empty or relative one ends here.
    if (! juce::File::isAbsolutePath (filePath))
        return;
    const juce::File recording (filePath);
    const auto date = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H:%M:%S");
    const auto text = cueSheetText (recording, screen.onAirArray, date).toStdString();
    // Written beside and renamed over: a failed write keeps the old sheet
    // whole, as the recording's only sheet; the failure is not reported.
    platform::AtomicFileWriter::write (recording.withFileExtension ("cue"), text.data(), text.size());
}

juce::String DeckDJSystemNotifyRec::cueSheetValue (const juce::String& text)
{
    // The CR LF pair goes first so that it becomes one space; replaced singly it would leave two.
    return text.replace ("\r\n", " ").replaceCharacter ('\r', ' ').replaceCharacter ('\n', ' ').replaceCharacter ('"', '\'');
}

juce::String DeckDJSystemNotifyRec::cueSheetText (const juce::File& recording,
                                                  const std::vector<JogMainViewController::OnAirEntry>& onAir,
                                                  const juce::String& date)
{
    juce::String text;
    const auto line = [&text] (const juce::String& s) { text << s << "\n"; };
    line ("REM DATE " + date);
    line ("REM RECORDED BY \"Qamo\"");
    line ("TITLE \"" + recording.getFileNameWithoutExtension() + "\"");
    line ("PERFORMER \"Unknown Artist\"");
    line ("FILE \"" + recording.getFileName() + "\" WAVE");
    int n = 0;
    for (const auto& entry : onAir)
    {
        // Raised before use, so the tracks count from 01. The padding is a minimum width: the
        // 100th entry reads 100.
        line ("    TRACK " + juce::String (++n).paddedLeft ('0', 2) + " AUDIO");
        line ("        TITLE \"" + cueSheetValue (entry.title) + "\"");
        line ("        PERFORMER \"" + cueSheetValue (entry.performer) + "\"");
        line ("        INDEX 01 " + entry.index);
    }
    return text;
}

} // namespace deck
