#pragma once

#include "Source/streaming/Facade/YvqStreamingDelegate.h"
#include "Source/Platform/Foundation/MainQueue.h"

#include <vector>

namespace streamingtest
{

// The deck screen's side of the facade as a test sees it: every call, in
// order, as "load D", "show D", "progress D V", "hide D"; the records it was
// asked to load; whether every call came on the main thread.
struct DeckDelegate : streaming::YvqStreamingDelegate
{
    void loadStreamingFile (unsigned player, const std::shared_ptr<const db::BrowseSongInfo>& song, bool play) override
    {
        add ("load " + juce::String (player) + (play ? " play" : ""));
        loaded.push_back (song);
    }
    void willStartDownloadWithPlayerNumber (unsigned player) override { add ("show " + juce::String (player)); }
    void didEndDonwloadWithPlayerNumber (unsigned player) override { add ("hide " + juce::String (player)); }
    void progressWithPlayerNumber (unsigned player, double progress) override
    {
        add ("progress " + juce::String (player) + " " + juce::String (progress));
    }

    void add (const juce::String& call)
    {
        onMainThread = onMainThread && platform::MainQueue::isMainThread();
        calls.add (call);
    }

    juce::StringArray calls;
    std::vector<std::shared_ptr<const db::BrowseSongInfo>> loaded;
    bool onMainThread = true;
};

inline std::shared_ptr<const db::BrowseSongInfo> streamedSong (std::int32_t audioType, std::int64_t id, const juce::String& location)
{
    db::BrowseSongInfo song;
    song.audioID.audioType = audioType;
    song.audioID.uniqueId = id;
    song.filePath = location;
    song.title = "Streamed " + juce::String (id);
    return std::make_shared<const db::BrowseSongInfo> (song);
}

} // namespace streamingtest
