#pragma once

// An automix manager over a library file, a music folder, settings and a
// notification centre of the test's own, with the deck screen's side
// played by the test: which track each deck holds and whether a recording
// runs.
#include "ComLib/DB/main/LibraryTestSupport.h"

#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/screens/deck/AutoMixManager.h"

#include "support/ui/HeadlessScreen.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace juce
{
// Failures show the texts.
inline void PrintTo (const StringArray& texts, std::ostream* out)
{
    *out << "[" << texts.joinIntoString (", ") << "]";
}
} // namespace juce

namespace automixtest
{

struct TestDecks : deck::AutoMixManager::DeckScreen
{
    AudioID decks[2] { { 0, 0, 1 }, { 0, 0, 1 } };
    std::optional<bool> recording;
    int firstLoads = 0, crossfadeSetups = 0, transitionStops = 0;
    std::vector<bool> shownStates;

    void changeAutoMixPlayingState (bool waiting) override { firstLoads += waiting ? 0 : 1; }
    void initAutomixAutoCrosFaderTime() override { ++crossfadeSetups; }
    void showAutoMixPlaying (bool playing) override { shownStates.push_back (playing); }
    AudioID loadedTrack (int deckNumber) override
    {
        return deckNumber == 1 || deckNumber == 2 ? decks[deckNumber - 1] : AudioID { 0, 0, 1 };
    }
    std::optional<bool> isRecording() override { return recording; }
    void stopRunningTransition() override { ++transitionStops; }
};

struct AutoMixBench : librarytest::TemporaryDocuments
{
    testkit::HeadlessScreen screen;
    librarytest::Library library;
    juce::File music = root.file ("Music");
    juce::File previousMusic = platform::MediaLibrary::getInstance().getMusicFolder();
    platform::UserDefaults defaults { root.file ("defaults.json") };
    platform::NotificationCenter centre;
    TestDecks decks;
    std::unique_ptr<deck::AutoMixManager> manager;

    AutoMixBench()
    {
        music.createDirectory();
        platform::MediaLibrary::getInstance().setMusicFolder (music);
        makeManager();
    }

    ~AutoMixBench()
    {
        manager.reset();
        platform::MediaLibrary::getInstance().setMusicFolder (previousMusic);
    }

    // A manager anew over the same settings (a later launch), with the
    // streaming services given (null: none usable).
    void makeManager (deck::AutoMixManager::Streaming* streaming = nullptr)
    {
        manager.reset();
        manager = std::make_unique<deck::AutoMixManager> (deck::AutoMixManager::Services {
            library.manager, platform::MediaLibrary::getInstance(), defaults, centre, &decks, streaming });
        manager->setRandomSeed (7);
    }

    // A short silent WAV file in the music folder with title and album tags.
    void addMusic (const juce::String& title, const juce::String& album = {})
    {
        const auto file = music.getChildFile (title + ".wav");
        juce::StringPairArray tags;
        tags.set (juce::WavAudioFormat::riffInfoTitle, title);
        if (album.isNotEmpty())
            tags.set (juce::WavAudioFormat::riffInfoProductName, album);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 1, 16, tags, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> silence (1, 64);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    }

    // Library rows (imported files, audio type 7, unless told) with these
    // titles, ids 1, 2, ...; the identities in that order.
    std::vector<AudioID> addRows (const juce::StringArray& titles, std::int32_t audioType = 7)
    {
        std::vector<AudioID> tracks;
        for (const auto& title : titles)
        {
            const std::uint64_t id = (std::uint64_t) nextRowId++;
            EXPECT_TRUE (library.manager.insert (db::kTableMain, librarytest::mainRow (id, audioType, title), false));
            tracks.push_back ({ audioType, (std::int64_t) id, 1 });
        }
        return tracks;
    }

    std::int64_t tagList (const juce::String& name, const std::vector<AudioID>& tracks)
    {
        const auto id = library.manager.createTagList (name);
        EXPECT_TRUE (library.manager.addTagTracks (tracks, id));
        return id;
    }

    // Hands out tracks until the run stops; their titles.
    juce::StringArray runToEnd (int deck = 1)
    {
        juce::StringArray titles;
        for (int guard = 0; guard < 100; ++guard)
        {
            const auto song = manager->getNext (deck);
            if (! song.has_value())
                break;
            titles.add (song->title);
        }
        return titles;
    }

    // The user loads `track` into deck `deckNumber` during the run.
    void loadByHand (int deckNumber, const AudioID& track)
    {
        decks.decks[deckNumber - 1] = track;
        manager->openManulLoad = true;
        manager->deckNumber = deckNumber;
    }

    juce::var stored (const juce::String& key) { return defaults.objectForKey (key); }

    int nextRowId = 1;
};

} // namespace automixtest
