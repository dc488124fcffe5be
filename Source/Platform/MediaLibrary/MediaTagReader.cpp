#include "MediaTagReader.h"

#include <juce_events/juce_events.h>

#include <atomic>

extern "C"
{
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace platform
{
namespace
{
// A diagnostic count: relaxed, nothing else is published through it.
std::atomic<std::int64_t> messageThreadReads { 0 };

juce::String tag (AVDictionary* tags, const char* key)
{
    const AVDictionaryEntry* entry = av_dict_get (tags, key, nullptr, 0);
    return entry != nullptr ? juce::String::fromUTF8 (entry->value).trim() : juce::String();
}

// The tag from the container, else from the first stream that has it (Ogg
// files keep their comments on the stream).
juce::String findTag (AVFormatContext* context, const char* key)
{
    auto value = tag (context->metadata, key);
    for (unsigned i = 0; value.isEmpty() && i < context->nb_streams; ++i)
        value = tag (context->streams[i]->metadata, key);
    return value;
}
} // namespace

bool MediaTagReader::read (const juce::File& file, MediaItem& item)
{
    AVFormatContext* context = nullptr;
    if (avformat_open_input (&context, file.getFullPathName().toRawUTF8(), nullptr, nullptr) != 0)
        return false;
    if (context->duration <= 0)
        avformat_find_stream_info (context, nullptr);

    if (const auto title = findTag (context, "title"); title.isNotEmpty())
        item.title = title;
    if (const auto artist = findTag (context, "artist"); artist.isNotEmpty())
        item.artist = artist;
    if (const auto album = findTag (context, "album"); album.isNotEmpty())
        item.album = album;
    // Some writers put a WAV file's genre under "GENR", which libavformat
    // passes on by that name.
    auto genre = findTag (context, "genre");
    if (genre.isEmpty())
        genre = findTag (context, "GENR");
    if (genre.isNotEmpty())
        item.genre = genre;
    if (const auto composer = findTag (context, "composer"); composer.isNotEmpty())
        item.composer = composer;
    // "2024-03-07", "2024" and the like: the leading number is the year.
    if (const auto date = findTag (context, "date"); date.isNotEmpty())
        item.year = date.getIntValue();
    // "3/12": the number before the slash.
    if (const auto track = findTag (context, "track"); track.isNotEmpty())
        item.trackNumber = track.upToFirstOccurrenceOf ("/", false, false).getIntValue();
    if (context->duration > 0)
        item.duration = (double) context->duration / AV_TIME_BASE;

    avformat_close_input (&context);
    return true;
}

std::vector<juce::MemoryBlock> MediaTagReader::readArtwork (const juce::File& file)
{
    std::vector<juce::MemoryBlock> pictures;
    if (juce::MessageManager::existsAndIsCurrentThread())
        messageThreadReads.fetch_add (1, std::memory_order_relaxed);
    AVFormatContext* context = nullptr;
    if (avformat_open_input (&context, file.getFullPathName().toRawUTF8(), nullptr, nullptr) != 0)
        return pictures;
    for (unsigned i = 0; i < context->nb_streams; ++i)
    {
        const auto* stream = context->streams[i];
        if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0 && stream->attached_pic.size > 0)
            pictures.emplace_back (stream->attached_pic.data, (size_t) stream->attached_pic.size);
    }
    avformat_close_input (&context);
    return pictures;
}

std::int64_t MediaTagReader::messageThreadArtworkReads() noexcept
{
    return messageThreadReads.load (std::memory_order_relaxed);
}

} // namespace platform
