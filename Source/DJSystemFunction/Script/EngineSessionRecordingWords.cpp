/*
 * Starts and stops recordings and words their outcome. The recorder reports through
 * onRecordingResult(), which collects the results; record() leaves conditions in pending that
 * watch that list, the first result for a start and the first that is not kRecStarted for a stop.
 * recordingStarted marks a recording made by these words and gates the stop, the early notice and
 * finishRecording(). finishRecording() ends a recording directly, without pending.
 */
#include "EngineSession.h"

#include "EngineSessionWords.h"

namespace vqxfrm
{

void EngineSession::onRecordingResult (const RecResult& result)
{
    results.push_back (result);
    // A recording the recorder ended itself partway is told now.
    if (recordingStarted && notice && (result.result == kRecStorageShortage || result.result == kRecWriteError))
    {
        // A result may list several files, so their lengths are added up.
        double written = 0.0;
        for (const auto& file : result.files)
            written += file.lengthMs;
        notice ("error: recording result " + std::to_string (result.result) + ", " + std::to_string (std::llround (written))
                + " ms written (" + recordingResultText (result.result) + ")");
    }
}

IAudioRecorderControl* EngineSession::recorderControl() const
{
    // Null at any link, be it the bridge, the recorder or its control, gives null, so callers have
    // one test to make.
    auto* recorder = bridge != nullptr ? bridge->getUiManager().getRecorder() : nullptr;
    return recorder != nullptr ? recorder->getControl() : nullptr;
}

bool EngineSession::isRecording() const
{
    auto* control = recorderControl();
    return control != nullptr && control->isRecording();
}

std::string EngineSession::record (const std::vector<std::string>& words, const std::string& line)
{
    auto* recorder = bridge->getUiManager().getRecorder();
    if (recorder == nullptr || recorder->getControl() == nullptr)
        return error ("there is no recorder");
    auto& control = *recorder->getControl();
    if (words.size() == 2 && words[1] == "stop")
    {
        // Both must hold: the recording was started by this word and the recorder is still
        // running.
        if (! recordingStarted || ! control.isRecording())
            return error ("nothing is recording");
        // Answered when the recorder reports the end.
        const auto ms = control.getRecordingTimeMs();
        // The time is read before the stop and goes into the reply, where it counts only if the
        // result lists no files.
        recorder->stopRecording();
        pending.inForce = [this] { return endResult() != nullptr; };
        // recordingStarted is cleared here and not at the stop, so a storage or write failure
        // reported in between still gives its notice.
        pending.reply = [this, ms] {
            recordingStarted = false;
            return recordingEndReply (std::max (ms, lastRecordingMs));
        };
        return ok();
    }
    if (words.size() < 2 || words[1] != "start")
        return error ("usage: record start [FILE.wav|.m4a] | record stop");
    // A recording that no longer runs may still be writing or be held by the recorder, so all
    // three must be clear before a new one.
    if (control.isRecording() || ! control.isWriterIdle() || recorder->hasCurrentRecording())
        return error ("a recording runs");
    juce::File file;
    bool aac = PreferenceManager::sharedManager().recordFormat() == 1;
    if (words.size() == 2)
    {
        // An empty File means that the folder could not be made or that no name is left.
        file = nextRecordingFile (aac);
        if (file == juce::File())
            return error ("no free recording name in " + recordingFolder().getFullPathName().toStdString());
    }
    else
    {
        const auto path = restAfter (line, 2);
        file = fileOf (path);
        // For a given path the extension decides the format and overrides the preference.
        aac = file.hasFileExtension (".m4a");
        // The recorder's own refusals come late (an existing file only at
        // the stop), and it makes missing folders: the target is checked
        // here first.
        if (file.existsAsFile())
            return error (path + ": the file exists (a recording never replaces a file)");
        if (const auto problem = platform::WavFileWriter::checkTarget (file); problem.isNotEmpty())
            return error (path + ": " + problem.toStdString());
        if (! aac && ! file.hasFileExtension (".wav"))
            return error ("the recording is a .wav or .m4a file");
    }
    // Cleared before the start, since the reply reads results.front() and must not find a result
    // of the recording before.
    results.clear();
    lastRecordingMs = 0;
    // The cast gives both arms of the conditional one type; two different format classes would not
    // compile.
    if (! recorder->startRecording (file, aac ? static_cast<juce::AudioFormat*> (new AacAudioFormat()) : new juce::WavAudioFormat()))
        return error ("a recording runs");
    recordingStarted = true;
    // Kept as the baseline, so the end reply counts only the late blocks since the start.
    lateBlocksAtRecordStart = platform::LateBlockCounter::device().read();
    // Answered once the recorder has opened the file or refused.
    const auto target = file.getFullPathName().toStdString();
    pending.inForce = [this] { return ! results.empty(); };
    pending.reply = [this, target] {
        const int code = results.front().result;
        if (code == kRecStarted)
            return ok ("recording " + target);
        // Nothing is recording after a refusal, so a later stop or finishRecording() must not
        // treat it as started.
        recordingStarted = false;
        return error ("the recording did not start: " + recordingResultText (code) + " (result " + std::to_string (code) + ")");
    };
    return ok ("recording " + target);
}

juce::File EngineSession::recordingFolder()
{
    return juce::File (platform::DocumentsFolder::get()).getChildFile ("Recording");
}

juce::File EngineSession::nextRecordingFile (bool aac)
{
    const auto folder = recordingFolder();
    // An existing folder counts as success, so only a failure to create it ends here.
    if (! folder.createDirectory().wasOk())
        return {};
    const auto base = "Rec-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
    // The first name that is free with either extension.
    for (int n = 0; n < 10000; ++n)
    {
        // The first try has no number, and the following ones add (1), (2) and so on.
        const auto name = n == 0 ? base : base + "(" + juce::String (n) + ")";
        // Both extensions must be free, so a .WAV and an .m4a never get the same base name from
        // here.
        const auto wav = folder.getChildFile (name + ".WAV"), m4a = folder.getChildFile (name + ".m4a");
        if (! wav.exists() && ! m4a.exists())
            return aac ? m4a : wav;
    }
    return {};
}

// Gives the first result that is not the start report, or null while there is none. The pointer
// leads into results, so it must not be kept across a change of that list.
const RecResult* EngineSession::endResult() const
{
    for (const auto& result : results)
        if (result.result != kRecStarted)
            return &result;
    return nullptr;
}

std::string EngineSession::recordingEndReply (unsigned int ms) const
{
    const auto* result = endResult();
    if (result == nullptr)
        return error ("the recording ended without a result (" + std::to_string (ms) + " ms)");
    // The length the file holds (the recorder tells it for a recording it
    // ended itself too).
    double written = 0.0;
    // With files of 1000.4 and 500.3 ms the sum is 1500.7, told as 1501 ms. With no files listed,
    // ms is told instead.
    for (const auto& file : result->files)
        written += file.lengthMs;
    // Only kRecFinished is answered with ok; any other end is an error that still tells the length
    // and the dropped frames.
    return (result->result == kRecFinished ? "ok" : "error:") + std::string (" recording result ") + std::to_string (result->result)
         + ", " + std::to_string (std::llround (result->files.isEmpty() ? ms : written)) + " ms, "
         + std::to_string (result->droppedFrames) + " frames dropped (" + recordingResultText (result->result) + "), "
         + platform::LateBlockCounter::describe (
             platform::LateBlockCounter::since (lateBlocksAtRecordStart, platform::LateBlockCounter::device().read()));
}

std::string EngineSession::finishRecording()
{
    auto* recorder = recorderControl();
    // An empty text means that there was no recording to finish.
    if (recorder == nullptr || ! recordingStarted)
        return {};
    auto& control = *recorder;
    // Cleared before the stop, because the result comes in during the call below and
    // onRecordingResult() would otherwise send a notice on top of this reply.
    recordingStarted = false;
    const auto ms = std::max (control.getRecordingTimeMs(), lastRecordingMs);
    // Writes what is left here and reports on this thread; a recording
    // still opening its file is stopped once it has.
    control.stopRecordingNow();
    control.stopRecording();
    // Read after both stops, so that a result reported during them is already in the list; without
    // one the reply says so and gives ms.
    return recordingEndReply (ms);
}

} // namespace vqxfrm
