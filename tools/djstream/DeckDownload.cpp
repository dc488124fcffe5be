#include "DeckDownload.h"

#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Common/CommonMessage/RunMessageLoopUntil.h"
#include "Source/streaming/SoundCloud/SoundCloudCompressDataManager.h"
#include "Source/streaming/SoundCloud/SoundCloudDownloadManager.h"
#include "Source/streaming/SoundCloud/SoundCloudService.h"
#include "Source/Platform/Foundation/WavFileWriter.h"

#include "tools/djrender/OfflinePlayerRender.h"

#include <cmath>
#include <limits>

namespace djstream
{

using vqxfrm::tools::kExitSuccess;
using vqxfrm::tools::kExitUsage;

DeckDownload::DeckDownload (streaming::YvqStreamingManager& facadeIn, int serviceIDIn, const juce::String& keyIn,
                            soundcloud::SoundCloudDownloadManager* managerIn, soundcloud::SoundCloudCompressDataManager& storeIn)
    : facade (facadeIn), serviceID (serviceIDIn), key (keyIn), manager (managerIn), store (storeIn)
{
    auto* service = facade.getService (serviceID);
    if (service == nullptr)
        return;
    service->addListener (this);
    db::BrowseSongInfo song;
    song.filePath = key;
    if (facade.isNeedDownload (serviceID, song, kDeck))
        service->requestDownload (key, kDeck, this, new juce::Message(), this);
    else
        startable = true;
}

DeckDownload::~DeckDownload()
{
    if (auto* service = facade.getService (serviceID))
        service->removeListener (this);
}

bool DeckDownload::pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    djplay::runMessageLoopUntil ([&] { return done() || failed(); }, timeoutMs);
    return done();
}

bool DeckDownload::waitUntilStartable()
{
    return pumpUntil ([this] { return startable.load(); });
}

bool DeckDownload::waitUntilComplete()
{
    return pumpUntil ([this] { return store.isComplete (key); });
}

bool DeckDownload::failed() const
{
    if (streamError.load())
        return true;
    // A manager with no job and the track incomplete has ended the download
    // without a report, unless it is only handing a queued job to its thread:
    // that holds for a moment, so the idle state must last 200 ms.
    const bool idle = manager != nullptr && manager->getRunningCount() == 0 && manager->getPendingCount() == 0
                      && ! store.isComplete (key) && ! startable.load();
    if (! idle)
    {
        idleSince.reset();
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (! idleSince)
        idleSince = now;
    return now - *idleSince >= std::chrono::milliseconds (200);
}

std::string DeckDownload::downloadFailed() const
{
    // What the service's last request failed on, when it knows.
    juce::String why;
    if (auto* soundCloud = dynamic_cast<streaming::SoundCloudService*> (facade.getService (serviceID)))
        if (auto* auth = soundCloud->getAuth())
            why = auth->getLastFailure();
    return "the download of " + key.toStdString() + " failed" + (why.isEmpty() ? std::string() : ": " + why.toStdString());
}

void DeckDownload::didStreamError (const juce::String& location)
{
    if (location == key)
        streamError = true;
}

void DeckDownload::errorStatus (int, int)
{
    streamError = true;
}

int DeckDownload::fetchTo (const vqxfrm::tools::ToolCommandLine& command, const juce::File& output, juce::int64& written)
{
    waitUntilComplete();
    auto stream = store.isComplete (key) ? store.createInputStream (key) : nullptr;
    if (stream == nullptr)
        return command.fail (downloadFailed());
    juce::MemoryBlock bytes;
    stream->readIntoMemoryBlock (bytes);
    if (! output.replaceWithData (bytes.getData(), bytes.getSize()))
        return command.fail ("cannot write " + output.getFullPathName().toStdString());
    written = (juce::int64) bytes.getSize();
    return kExitSuccess;
}

int DeckDownload::play (const vqxfrm::tools::ToolCommandLine& command, const juce::File& output, double seconds)
{
    if (const auto problem = platform::WavFileWriter::checkTarget (output); problem.isNotEmpty())
        return command.fail (problem.toStdString(), kExitUsage);
    if (! waitUntilStartable())
        return command.fail (downloadFailed());

    constexpr double kRate = 44100.0;
    constexpr int kBlock = 512;
    // Several idle rounds of the buffering thread.
    constexpr int kSettleMs = 30;
    vqxfrm::OfflinePlayerRender rig (kRate, kBlock);
    if (! rig.isRendering())
        return command.fail (("the offline device does not render: " + rig.getError()).toStdString());
    auto& unit = rig.getUnit();
    std::vector<std::int16_t> frames;
    unit.load (key);
    if (! rig.pull (frames) || unit.getTotalTimeMs() <= 0)
        return command.fail ("no reader opens " + key.toStdString());
    auto& state = unit.getCore().getState();
    vqxfrm::StereoAudioSourcePtr<> source;
    source.takeFrom (state.source);
    if (source.get() == nullptr)
        return command.fail ("no reader opens " + key.toStdString());
    unit.setPlayingTimeMs (0, true);

    platform::WavFileWriter writer;
    if (! writer.open (output, kRate, 2, platform::WavFileWriter::Encoding::pcm16))
        return command.fail ("cannot write " + output.getFullPathName().toStdString() + ": " + writer.getError().toStdString());

    // Frames of the track the announced audio covers, at the player's rate
    // (the store counts the track's own time units: its sample rate).
    const auto covered = [&] {
        const auto fileRate = std::max (1, source->getReader()->getSamplingRate());
        return (double) store.getPublishedSamples (key) * kRate / fileRate;
    };
    const auto wanted = seconds > 0.0 ? (std::int64_t) std::ceil (seconds * kRate) : std::numeric_limits<std::int64_t>::max();
    std::int64_t written = 0;
    int blocksAfterEnd = 0, unheardBlocks = 0;
    std::vector<vqxfrm::Float2> lookAhead ((size_t) (2 * kBlock));
    source->didFailedToRead();
    while (written < wanted)
    {
        // The next block, and a second beyond it, must be in before it plays;
        // after a wait for bytes, the pages decoded as silence before they
        // came are given time to be decoded again (the buffering thread does
        // so when idle).
        const auto needed = (double) state.playingPos.load() + kRate + kBlock;
        const auto arrived = [&] { return store.isComplete (key) || covered() >= needed; };
        if (! arrived())
        {
            if (! pumpUntil (arrived))
                return command.fail (downloadFailed());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (kSettleMs);
        }
        if (! pumpUntil ([&] { return source->isReady (state.playingPos.load(), false); }, 10000))
            return command.fail ("buffering did not keep up");
        // A page decoded as silence before its bytes came is decoded again
        // by the buffering thread once they are in: the block waits for that
        // too (a look at its pages, which the block's own read then checks).
        pumpUntil ([&] {
            source->readSimply (lookAhead.data(), (int) state.playingPos.load(), (int) lookAhead.size(), false);
            return ! source->didFailedToRead();
        }, 10000);
        if (! rig.pull (frames))
            return command.fail ("the device stopped rendering");
        unheardBlocks += source->didFailedToRead() ? 1 : 0;

        const int count = (int) std::min<std::int64_t> (kBlock, wanted - written);
        if (! writer.writeInterleaved (frames.data(), count))
            return command.fail ("cannot write " + output.getFullPathName().toStdString() + ": " + writer.getError().toStdString());
        written += count;
        // At the end of the track the player stays silent: one more block
        // lets the device's rate conversion deliver the last frames.
        if (state.playingPos.load() >= state.getTotalLengthInSample() - 1 && store.isComplete (key) && ++blocksAfterEnd > 1)
            break;
    }
    if (unheardBlocks > 0)
        return command.fail (std::to_string (unheardBlocks) + " blocks fell on bytes not yet downloaded");
    if (! writer.commit())
        return command.fail ("cannot write " + output.getFullPathName().toStdString() + ": " + writer.getError().toStdString());
    return kExitSuccess;
}

} // namespace djstream
