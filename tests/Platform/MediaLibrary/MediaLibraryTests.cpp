/*
 * Runs the library, its asset and its reader against real files in a temporary music folder, and
 * checks what they report. The library is one shared instance, so a fixture points it at the
 * folder, installs a WAV decoder and puts the settings back afterwards. Files go into the folder
 * first, then a query such as getItems() turns them into items, whose asset location leads on to
 * an asset and a reader of float frames. Where files change after that first query, a test calls
 * scan() before it looks again. Further tests cover ids, tags, grouping, searching, playlists and
 * a music folder that goes away.
 */
#include "Source/Platform/MediaLibrary/MediaAsset.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"

#include "support/codec/CodecFixtures.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using platform::MediaLibrary;

namespace
{

// Decodes WAV files with the framework's reader (44.1 kHz files only): the
// layer's own tests need a decoder, which the engine installs in the system.
class WavTestDecoder : public platform::MediaAssetDecoder
{
public:
    // Has the signature the library's decoder factory takes. Null stands for a file this decoder
    // can't serve: no WAV reader for it, or a rate other than 44100.
    static std::unique_ptr<platform::MediaAssetDecoder> open (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        auto decoder = std::make_unique<WavTestDecoder>();
        // release() gives up the stream because the reader owns it from here; the true argument
        // has the format delete the stream when no reader can be made.
        decoder->reader.reset (wav.createReaderFor (file.createInputStream().release(), true));
        if (decoder->reader == nullptr || decoder->reader->sampleRate != 44100.0)
            return nullptr;
        return decoder;
    }

    std::int64_t getLengthInFrames() override { return reader->lengthInSamples; }
    std::uint32_t getFormatId() override { return 0x6C70636D; } // 'lpcm'

    // Writes 2 * frames floats to out, left and right in turn, so the caller's buffer must have
    // that much room. The start position counts frames of the file, not floats.
    void read (std::int64_t start, float* out, int frames) override
    {
        juce::AudioBuffer<float> buffer (2, frames);
        // JUCE fills one array per channel, so the samples land in a scratch buffer first and the
        // loop below interleaves them: frame 3 goes to out[6] and out[7].
        reader->read (&buffer, 0, frames, start, true, true);
        for (int i = 0; i < frames; ++i)
        {
            out[2 * i] = buffer.getSample (0, i);
            out[2 * i + 1] = buffer.getSample (1, i);
        }
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
};

// Lends the shared library a temporary folder for one test. Declare it first in a test: whatever
// the library reads belongs to this folder, and the next test must find the earlier settings
// again.
struct LibraryFolder
{
    testkit::TemporaryFolder folder;
    // Member initialisers run before the constructor's body, so this still reads the folder that
    // was set before the test.
    juce::File previous = MediaLibrary::getInstance().getMusicFolder();

    LibraryFolder()
    {
        MediaLibrary::getInstance().setMusicFolder (folder.get());
        MediaLibrary::getInstance().setDecoderFactory (&WavTestDecoder::open);
    }

    // The body runs before the members are destroyed, so the library has left the temporary folder
    // by the time the folder object goes.
    ~LibraryFolder()
    {
        MediaLibrary::getInstance().setMusicFolder (previous);
        // An empty factory takes the test decoder out again, so it doesn't leak into other tests
        // in the process.
        MediaLibrary::getInstance().setDecoderFactory ({});
    }

    // The three default bytes are no valid audio. That is enough for tests about listing, where
    // the extension decides whether a file becomes an item.
    void add (const juce::String& relativePath, const std::vector<std::uint8_t>& bytes = { 1, 2, 3 })
    {
        const auto file = folder.get().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        testkit::writeBytes (file, bytes);
    }
};

} // namespace

TEST (MediaLibrary, DefaultFolderIsMusicInTheHomeFolder)
{
    EXPECT_EQ (MediaLibrary::defaultMusicFolder(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Music"));
}

// Two of the five files have extensions that aren't audio and must stay out, while "C.WAV" must
// come in despite its capitals. The second half changes the folder and checks that an id follows
// the path, not the position in the list.
TEST (MediaLibrary, ScansAudioFilesIntoItemsWithStableIdsAndAssetLocations)
{
    LibraryFolder library;
    library.add ("b.mp3");
    library.add ("Album/a.m4a");
    library.add ("notes.txt");
    library.add ("Album/cover.jpg");
    library.add ("C.WAV");

    auto& media = MediaLibrary::getInstance();
    const auto items = media.getItems();
    // The order compares character codes, so capitals sort ahead of small letters: 'A' is 0x41,
    // 'C' is 0x43 and 'b' is 0x62.
    ASSERT_EQ (items.size(), 3u);
    // In path order: "Album/a.m4a", "C.WAV", "b.mp3".
    EXPECT_EQ (items[0].file.getRelativePathFrom (library.folder.get()), "Album/a.m4a");
    EXPECT_EQ (items[0].title, "a");
    EXPECT_EQ (items[1].file.getFileName(), "C.WAV");
    EXPECT_EQ (items[2].file.getFileName(), "b.mp3");
    for (const auto& item : items)
    {
        EXPECT_NE (item.persistentId, 0u);
        EXPECT_EQ (item.assetUrl, "ipod-library://item/item" + item.file.getFileExtension().toLowerCase() + "?id="
                                      + juce::String (item.persistentId));
        EXPECT_EQ (item.persistentId, MediaLibrary::persistentIdFor (item.file.getRelativePathFrom (library.folder.get())));
        const auto found = media.findItemForAssetUrl (item.assetUrl);
        ASSERT_TRUE (found);
        EXPECT_EQ (found->file, item.file);
    }

    // Ids stay when other files come and go.
    library.add ("Album/z.flac");
    library.folder.get().getChildFile ("b.mp3").deleteFile();
    // The items were already listed once, so the library is told to look at the folder again. One
    // file came and one went, which leaves three.
    media.scan();
    const auto rescanned = media.getItems();
    ASSERT_EQ (rescanned.size(), 3u);
    EXPECT_EQ (media.findItem (items[1].persistentId)->file, items[1].file);
    // The id of the deleted "b.mp3" must now find nothing; it may not pass to a file that took its
    // place in the list.
    EXPECT_FALSE (media.findItem (items[2].persistentId));
}

// Pins the hash to fixed values, because another hash would give the same files new ids. For "a",
// the 64-bit FNV offset basis is xored with the byte 0x61 and then multiplied by the FNV prime
// 0x100000001b3.
TEST (MediaLibrary, PersistentIdsAreFnv1aOfTheRelativePath)
{
    EXPECT_EQ (MediaLibrary::persistentIdFor ("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ (MediaLibrary::persistentIdFor (""), 0xcbf29ce484222325ull);
    EXPECT_NE (MediaLibrary::persistentIdFor ("Album/a.mp3"), MediaLibrary::persistentIdFor ("Album/b.mp3"));
}

TEST (MediaLibrary, UnknownOrMalformedLocationsFindNothing)
{
    LibraryFolder library;
    library.add ("a.mp3");
    auto& media = MediaLibrary::getInstance();
    // In turn: an id that no item has, no query at all, a query without a number, a negative
    // number, a plain path, and an empty text. Each has to end in "not found", not in some item.
    for (auto* location : { "ipod-library://item/item.mp3?id=12345", "ipod-library://item/item.mp3", "ipod-library://item/item.mp3?id=",
                            "ipod-library://item/item.mp3?id=-1", "/music/a.mp3", "" })
        EXPECT_FALSE (media.findItemForAssetUrl (location)) << location;
    EXPECT_EQ (platform::MediaAsset::createWithUrl ("ipod-library://item/item.mp3?id=12345"), nullptr);
}

// Follows a file the whole way: item, location, asset, reader, buffers. The tone's samples are
// kept in memory, so each delivered frame can be compared with the one written.
TEST (MediaLibrary, AssetReaderDeliversFloatStereoFromTheStartTimeInBuffers)
{
    LibraryFolder library;
    auto pcm = testkit::makeTonePcm (44100, 2, 16, 10000, 440.0);
    const auto file = library.folder.get().getChildFile ("tone.wav");
    ASSERT_TRUE (testkit::writeWav (file, pcm));

    auto& media = MediaLibrary::getInstance();
    media.scan();
    const auto items = media.getItems();
    ASSERT_EQ (items.size(), 1u);

    auto asset = platform::MediaAsset::createWithUrl (items[0].assetUrl);
    ASSERT_NE (asset, nullptr);
    EXPECT_EQ (asset->getDuration().value, 10000);
    EXPECT_EQ (asset->getDuration().timescale, 44100);
    EXPECT_EQ (asset->getAudioTrackFormatId(), 0x6C70636Du);

    juce::String error;
    auto reader = platform::MediaAssetReader::create (asset, error);
    ASSERT_NE (reader, nullptr);
    // A refused output format leaves the reader without an output, so startReading() must fail
    // too. The same reader can still be given a format it accepts afterwards.
    EXPECT_FALSE (reader->addTrackOutput (48000, 2, 32, true));
    EXPECT_FALSE (reader->startReading());
    EXPECT_TRUE (reader->addTrackOutput (44100, 2, 32, true));
    // The start is set before reading begins: 3000 / 44100 s is frame 3000, which leaves 7000 of
    // the 10000 frames to deliver.
    reader->setTimeRange (platform::MediaTime::make (3000, 44100));
    ASSERT_TRUE (reader->startReading());

    std::vector<float> buffer;
    std::int64_t frame = 3000;
    int frames;
    // A result of 0 marks the end. The buffer is reused, and its content counts for the returned
    // number of frames, at two floats each.
    while ((frames = reader->copyNextSampleBuffer (buffer)) > 0)
    {
        ASSERT_LE (frames, platform::MediaAssetReader::kBufferFrames);
        for (int i = 0; i < frames; ++i, ++frame)
        {
            // Exact comparison works here: a 16-bit sample divided by 32768, a power of two, has
            // an exact float value.
            ASSERT_EQ (buffer[size_t (2 * i)], float (pcm.samples[size_t (2 * frame)]) / 32768.0f);
            ASSERT_EQ (buffer[size_t (2 * i + 1)], float (pcm.samples[size_t (2 * frame + 1)]) / 32768.0f);
        }
    }
    // The count must stop right at the file's length, with no frame lost between buffers and no
    // padding in the last one.
    EXPECT_EQ (frame, 10000);

    reader->cancelReading();
    EXPECT_EQ (reader->copyNextSampleBuffer (buffer), 0);
    EXPECT_EQ (platform::MediaAssetReader::create (nullptr, error), nullptr);
    EXPECT_FALSE (error.isEmpty());
}

// Times are value over timescale and compare by the seconds they stand for, not field by field:
// 44100/44100 equals 1/1. In the subtraction, 441000/44100 is 10 s, less 4 s gives 6 s, which is
// more than 5 s.
TEST (MediaLibrary, MediaTimesCompareAcrossTimescales)
{
    using platform::MediaTime;
    EXPECT_EQ (MediaTime::make (44100, 44100).compare (MediaTime::make (1, 1)), 0);
    EXPECT_LT (MediaTime::make (10, 1).compare (MediaTime::make (11, 1)), 0);
    EXPECT_GT ((MediaTime::make (441000, 44100) - MediaTime::make (4, 1)).compare (MediaTime::make (5, 1)), 0);
    EXPECT_DOUBLE_EQ ((MediaTime::make (441000, 44100) - MediaTime::make (4, 1)).seconds(), 6.0);
}

// Compares a file that carries tags with one that has none, where the title falls back to the file
// name without its extension and the other texts stay empty.
TEST (MediaLibrary, ItemsCarryTheirFilesTagsAfterTheBackgroundWarmUp)
{
    LibraryFolder library;
    const auto tagged = library.folder.get().getChildFile ("tagged.wav");
    {
        juce::StringPairArray tags;
        tags.set (juce::WavAudioFormat::riffInfoTitle, juce::String::fromUTF8 ("O'Neil \xE6\x97\xA5\xE6\x9C\xAC"));
        tags.set (juce::WavAudioFormat::riffInfoArtist, "The Artist");
        tags.set (juce::WavAudioFormat::riffInfoProductName, "The Album");
        tags.set (juce::WavAudioFormat::riffInfoGenre, "Drum & Bass");
        tags.set (juce::WavAudioFormat::riffInfoDateCreated, "2024-03-07");
        tags.set (juce::WavAudioFormat::riffInfoTrackNo, "3/12");
        juce::WavAudioFormat wav;
        // The writer owns the stream, and its destructor completes the WAV header. The block
        // around it therefore ends before the library gets to read the file.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (tagged.createOutputStream().release(), 44100.0, 2, 16, tags, 0));
        ASSERT_NE (writer, nullptr);
        // 88200 frames at 44100 per second make the 2 seconds expected as the duration below.
        juce::AudioBuffer<float> silence (2, 88200);
        silence.clear();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples()));
    }
    library.add ("untagged.mp3");

    auto& media = MediaLibrary::getInstance();
    media.startWarmUp();
    // Nothing waits for the warm-up here, so getItems() has to return the tags whether or not the
    // background work has finished.
    const auto items = media.getItems();
    ASSERT_EQ (items.size(), 2u);
    const auto& item = items[0];
    EXPECT_EQ (item.title, juce::String::fromUTF8 ("O'Neil \xE6\x97\xA5\xE6\x9C\xAC"));
    EXPECT_EQ (item.artist, "The Artist");
    EXPECT_EQ (item.album, "The Album");
    EXPECT_EQ (item.genre, "Drum & Bass");
    // Two tags are cut down to their leading number: the date "2024-03-07" becomes the year 2024,
    // and "3/12" becomes track 3.
    EXPECT_EQ (item.year, 2024);
    EXPECT_EQ (item.trackNumber, 3);
    EXPECT_NEAR (item.duration, 2.0, 1e-3);
    EXPECT_EQ (items[1].title, "untagged");
    EXPECT_EQ (items[1].artist, "");
    // One text, one id; none for an empty tag; no rating from files.
    EXPECT_EQ (item.artistPersistentId, MediaLibrary::attributeIdFor ("The Artist"));
    EXPECT_NE (item.genrePersistentId, 0u);
    EXPECT_NE (item.albumPersistentId, item.artistPersistentId);
    EXPECT_EQ (items[1].artistPersistentId, 0u);
    EXPECT_EQ (item.rating, 0);
}

namespace
{
// A short silent WAV file with title, artist and album tags.
void addTagged (LibraryFolder& library, const juce::String& relativePath, const juce::String& title,
                const juce::String& artist, const juce::String& album)
{
    const auto file = library.folder.get().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    juce::StringPairArray tags;
    tags.set (juce::WavAudioFormat::riffInfoTitle, title);
    tags.set (juce::WavAudioFormat::riffInfoArtist, artist);
    tags.set (juce::WavAudioFormat::riffInfoProductName, album);
    juce::WavAudioFormat wav;
    // Leaving the function destroys the writer, which completes the header, so the file is ready
    // to scan once the call returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 16, tags, 0));
    juce::AudioBuffer<float> silence (2, 441);
    silence.clear();
    writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
}
} // namespace

// The names are chosen so that plain comparison would fail: 'Z' (0x5A) comes before 'a' (0x61),
// yet "alpha" must be listed before "Zed".
TEST (MediaLibrary, ArtistsAlbumsAndSearchesIgnoringCaseAndAccents)
{
    LibraryFolder library;
    addTagged (library, "a.wav", "Heartbeat", "Zed", "Pulse");
    addTagged (library, "b.wav", "Other", "alpha", "BEATS");
    addTagged (library, "c.wav", juce::String::fromUTF8 ("Caf\xC3\xA9 del Mar"), "Zed", "Pulse");

    auto& media = MediaLibrary::getInstance();
    const auto artists = media.getArtists();
    ASSERT_EQ (artists.size(), 2u);
    EXPECT_EQ (artists[0].name, "alpha");
    EXPECT_EQ (artists[1].name, "Zed");
    EXPECT_EQ (artists[1].items.size(), 2u);
    // Of the two "Zed" items, "a.wav" comes first in path order, so it stands for the artist.
    EXPECT_EQ (artists[1].representativeItem().title, "Heartbeat");
    EXPECT_EQ (artists[1].persistentId, MediaLibrary::persistentIdFor ("Zed"));
    const auto albums = media.getAlbums();
    ASSERT_EQ (albums.size(), 2u);
    EXPECT_EQ (albums[0].name, "BEATS");

    const auto items = media.getItems();
    using platform::MediaProperty;
    // The text may sit inside a word, as in "Heartbeat". The album "BEATS" belongs to another
    // property and must not raise the count.
    EXPECT_EQ (MediaLibrary::itemsContaining (items, MediaProperty::title, "BEAT").size(), 1u);
    EXPECT_EQ (MediaLibrary::itemsContaining (items, MediaProperty::albumTitle, "beat").size(), 1u);
    EXPECT_EQ (MediaLibrary::itemsContaining (items, MediaProperty::title, "cafe").size(), 1u);
    // An empty search text matches nothing, although every text contains it.
    EXPECT_EQ (MediaLibrary::itemsContaining (items, MediaProperty::artist, "").size(), 0u);
}

TEST (MediaLibrary, M3uPlaylistsListTheLibraryItemsTheyName)
{
    LibraryFolder library;
    library.add ("one.mp3");
    library.add ("Sub/two.mp3");
    const auto absolute = library.folder.get().getChildFile ("one.mp3").getFullPathName();
    // The playlist holds what a parser has to cope with: comment lines, a blank line, an absolute
    // path with a CR LF ending, a name without a file and a repeated entry. "two.mp3" is looked up
    // beside the playlist, in "Sub". What remains is two, one, two, in the order listed and with
    // the repeat kept.
    library.folder.get().getChildFile ("Sub/set.m3u8").replaceWithText ("#EXTM3U\n#EXTINF:1,x\ntwo.mp3\n\n" + absolute
                                                                        + "\r\nmissing.mp3\ntwo.mp3\n");
    library.folder.get().getChildFile ("empty.m3u").replaceWithText ("");

    const auto playlists = MediaLibrary::getInstance().getPlaylists();
    ASSERT_EQ (playlists.size(), 2u);
    // In path order: "Sub/set.m3u8", "empty.m3u".
    EXPECT_EQ (playlists[1].name, "empty");
    EXPECT_TRUE (playlists[1].items.empty());
    EXPECT_EQ (playlists[0].name, "set");
    EXPECT_EQ (playlists[0].persistentId, MediaLibrary::persistentIdFor ("Sub/set.m3u8"));
    ASSERT_EQ (playlists[0].items.size(), 3u);
    EXPECT_EQ (playlists[0].items[0].file.getFileName(), "two.mp3");
    EXPECT_EQ (playlists[0].items[1].file.getFileName(), "one.mp3");
    EXPECT_EQ (playlists[0].items[2].file.getFileName(), "two.mp3");
}

// A query has two kinds of "nothing": an empty list when the library is there but no item has the
// id, and no result at all when the folder is gone. Callers can thus tell a deleted song from an
// unplugged drive.
TEST (MediaLibrary, AMissingOrEmptyFolderIsUnavailableNotEmptyOfItems)
{
    LibraryFolder library;
    library.add ("one.mp3");
    auto& media = MediaLibrary::getInstance();
    const auto id = media.getItems().at (0).persistentId;
    EXPECT_TRUE (media.isAvailable());
    ASSERT_TRUE (media.queryItems (id));
    EXPECT_EQ (media.queryItems (id)->size(), 1u);
    EXPECT_EQ (media.queryItems (id + 1)->size(), 0u);

    const auto away = library.folder.get().getSiblingFile (library.folder.get().getFileName() + "-away");
    ASSERT_TRUE (library.folder.get().moveFileTo (away));
    // No scan() comes in between, so isAvailable() has to notice the missing folder by itself.
    EXPECT_FALSE (media.isAvailable());
    EXPECT_FALSE (media.queryItems (id));
    ASSERT_TRUE (library.folder.get().createDirectory());
    EXPECT_FALSE (media.isAvailable()); // an unmounted mount point is an empty folder
    EXPECT_FALSE (media.queryItems (id));

    ASSERT_TRUE (library.folder.get().deleteRecursively());
    ASSERT_TRUE (away.moveFileTo (library.folder.get()));
    media.scan();
    EXPECT_EQ (media.queryItems (id)->size(), 1u);
}
