#include "RecordingUpload.h"

#include "AacAudioFormat.h"
#include "MixcloudApi.h"
#include "MultipartFormWriter.h"
#include "SoundcloudApi.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/SecretStore.h"
#include "Source/Platform/Url/UrlSession.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace vqxfrm
{

namespace
{
// Removes the upload's folder with everything in it when the upload ends.
struct FolderRemover
{
    juce::File folder;
    ~FolderRemover()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }
};
} // namespace

RecordingUpload::RecordingUpload (Job jobIn, Credentials credentialsIn)
    : job (std::move (jobIn)), credentials (std::move (credentialsIn))
{
}

bool RecordingUpload::needsConversion (const juce::File& recording)
{
    return recording.getFileExtension().equalsIgnoreCase (".wav");
}

RecordingUpload::Result RecordingUpload::finish (Outcome outcome, const juce::String& message)
{
    Result result;
    result.audioID = job.audioID;
    result.target = job.target;
    result.outcome = isCancelled() ? Outcome::cancelled : outcome;
    result.message = message;
    return result;
}

bool RecordingUpload::convertToAac (const juce::File& wav, const juce::File& m4a, const std::function<bool()>& cancelled,
                                    const std::function<void (float)>& onProgress)
{
    juce::WavAudioFormat wavFormat;
    std::unique_ptr<juce::AudioFormatReader> reader (wavFormat.createReaderFor (wav.createInputStream().release(), true));
    if (reader == nullptr || reader->sampleRate <= 0 || reader->numChannels == 0 || reader->bitsPerSample == 0)
        return false;

    auto stream = std::make_unique<juce::FileOutputStream> (m4a, 32768);
    if (stream->failedToOpen())
        return false;
    AacAudioFormat aac;
    std::unique_ptr<juce::AudioFormatWriter> writer (aac.createWriterFor (stream.get(), reader->sampleRate,
                                                                          reader->numChannels,
                                                                          (int) reader->bitsPerSample, {}, 3));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    const auto length = reader->lengthInSamples;
    juce::AudioBuffer<float> block ((int) reader->numChannels, kConversionBlock);
    for (juce::int64 done = 0; done < length;)
    {
        if (cancelled && cancelled())
            return false;
        const auto n = (int) std::min<juce::int64> (kConversionBlock, length - done);
        if (! reader->read (&block, 0, n, done, true, true) || ! writer->writeFromAudioSampleBuffer (block, 0, n))
            return false;
        done += n;
        if (onProgress)
            onProgress ((float) done / (float) length);
    }
    writer.reset(); // completes the file
    return true;
}

juce::int64 RecordingUpload::freeBytes() const
{
    return job.freeSpace ? job.freeSpace (job.conversionFolder) : job.conversionFolder.getBytesFreeOnVolume();
}

void RecordingUpload::setProgress (float value)
{
    progress.store (value, std::memory_order_relaxed);
    if (job.onProgress)
        job.onProgress (value);
}

juce::String RecordingUpload::soundCloudToken()
{
    const auto token = credentials.accessToken ? credentials.accessToken() : juce::String();
    const auto me = platform::UrlSession::perform (SoundcloudApi::createMeHttp (token));
    if (me.status != 401 || ! credentials.refreshToken || ! credentials.storeTokenReply)
        return token;

    // One refresh; the upload then goes out with the tokens it stored.
    std::string contentType;
    const auto body = SoundcloudApi::createRefreshTokenHttpBody (credentials.refreshToken(),
                                                                 credentials.clientId ? credentials.clientId() : juce::String(),
                                                                 credentials.clientSecret ? credentials.clientSecret() : juce::String(),
                                                                 contentType);
    const auto reply = platform::UrlSession::perform (SoundcloudApi::createOauth2Http (body, contentType));
    LogSink::write ("upload: SoundCloud token refresh -> " + std::to_string (reply.status));
    if (reply.status >= 200 && reply.status < 300 && credentials.storeTokenReply (reply.body) && credentials.accessToken)
        return credentials.accessToken();
    return token;
}

RecordingUpload::Result RecordingUpload::run()
{
    const auto stop = [this] { return isCancelled(); };
    if (job.target != mixcloud && job.target != soundCloud)
        return finish (Outcome::storageError);
    if (! job.recording.existsAsFile() || ! platform::SecretStore::makePrivateFolder (job.conversionFolder))
        return finish (Outcome::storageError);

    const bool convert = needsConversion (job.recording);
    const auto audioBytes = job.recording.getSize();
    // Converted AAC at 192 kb/s is about a seventh of 16-bit stereo PCM; a
    // quarter leaves room. The body then holds the audio once more.
    const auto needed = (convert ? 2 * (audioBytes / 4) : audioBytes) + (juce::int64) job.artworkPng.size() + kSpareBytes;
    if (freeBytes() < needed)
        return finish (Outcome::storageError);

    FolderRemover own { job.conversionFolder.getChildFile ("upload-" + juce::String (MultipartFormWriter::makeBoundary()).trimCharactersAtStart ("-")) };
    if (! platform::SecretStore::makePrivateFolder (own.folder))
    {
        own.folder = juce::File();
        return finish (Outcome::storageError);
    }

    auto audio = job.recording;
    if (convert)
    {
        audio = own.folder.getChildFile ("temp.m4a");
        const bool converted = convertToAac (job.recording, audio, stop,
                                             [this] (float done) { setProgress (0.5f * done); });
        if (! converted)
            return finish (Outcome::storageError);
        if (freeBytes() < audio.getSize() + kSpareBytes)
            return finish (Outcome::storageError);
    }
    setProgress (0.5f);
    if (isCancelled())
        return finish (Outcome::cancelled);

    const auto entries = CueSheetTrackList::readFile (job.recording.withFileExtension ("cue"));
    const auto bodyFile = own.folder.getChildFile ("tmp.m4a");
    const auto fileName = job.recording.getFileName();
    auto request = job.target == mixcloud
                     ? MixcloudApi::createUploadFile (bodyFile, audio, fileName, job.title, job.artworkPng, entries, stop)
                     : SoundcloudApi::createUploadFile (soundCloudToken(), bodyFile, audio, fileName, job.title,
                                                        job.artworkPng, entries, stop);
    if (! request.has_value())
        return finish (isCancelled() ? Outcome::cancelled : Outcome::storageError);

    request->abort = &cancelRequested;
    request->onSent = [this] (std::int64_t sent, std::int64_t total)
    { setProgress (0.5f + 0.5f * (float) sent / (float) total); };
    transferStarted.store (true, std::memory_order_relaxed);
    const auto response = platform::UrlSession::perform (*request);
    LogSink::write ("upload: target " + std::to_string (job.target) + " -> " + std::to_string (response.status));

    if (isCancelled())
        return finish (Outcome::cancelled);
    if (response.status < 0 || ! response.complete)
        return finish (Outcome::transferError, response.error.empty() ? juce::String ("no reply") : juce::String (response.error));
    auto result = readReply (response.body);
    result.audioID = job.audioID;
    result.target = job.target;
    return result;
}

RecordingUpload::Result RecordingUpload::readReply (const std::string& reply)
{
    Result result;
    const auto root = juce::JSON::parse (juce::String::fromUTF8 (reply.data(), (int) reply.size()));
    const auto text = [] (const juce::var& value) { return value.isVoid() ? juce::String() : value.toString(); };
    if (root.hasProperty ("result"))
    {
        // Mixcloud names the mix by its path on the site.
        const auto& answer = root["result"];
        result.updatedURL = text (answer.hasProperty ("key") ? answer["key"] : root["key"]);
    }
    else if (root.hasProperty ("error"))
        result.message = text (root["error"]["type"]);
    else if (root.hasProperty ("permalink_url"))
        result.updatedURL = text (root["permalink_url"]);
    else if (root.hasProperty ("errors") && root["errors"].isArray())
    {
        for (const auto& error : *root["errors"].getArray())
            result.message = text (error["error_message"]);
    }
    else
        result.message = "UNKNOWN ERROR";
    result.outcome = result.updatedURL.isNotEmpty() ? Outcome::done : Outcome::serviceError;
    if (result.outcome == Outcome::serviceError && result.message.isEmpty())
        result.message = "UNKNOWN ERROR";
    return result;
}

} // namespace vqxfrm
