#pragma once

#include <juce_graphics/juce_graphics.h>

namespace platform
{

// Artwork of the now-playing information: its size and the image it gives
// for whatever size is asked.
class MediaItemArtwork : public juce::ReferenceCountedObject
{
public:
    MediaItemArtwork (juce::Rectangle<int> boundsToUse, std::function<juce::Image (juce::Rectangle<int>)> handler)
        : bounds (boundsToUse), requestHandler (std::move (handler))
    {
    }
    const juce::Rectangle<int> bounds;
    juce::Image imageWithSize (juce::Rectangle<int> size) const { return requestHandler (size); }

private:
    std::function<juce::Image (juce::Rectangle<int>)> requestHandler;
};

// What the system shows as playing (on the phone: the lock screen and the
// control centre). The desktop shows nothing: the information is kept for
// whoever asks and written to the log.
//
// Threads: the main thread only.
class NowPlayingInfoCenter
{
public:
    static constexpr const char* title = "title";
    static constexpr const char* artist = "artist";
    static constexpr const char* playbackDuration = "playbackDuration"; // seconds
    static constexpr const char* playbackRate = "playbackRate";         // integer
    static constexpr const char* elapsedPlaybackTime = "elapsedPlaybackTime"; // whole seconds
    static constexpr const char* artwork = "artwork"; // a MediaItemArtwork

    static NowPlayingInfoCenter& defaultCenter();

    // Replaces what was there.
    void setNowPlayingInfo (const juce::NamedValueSet& info);
    const juce::NamedValueSet& nowPlayingInfo() const { return info; }

private:
    juce::NamedValueSet info;
};

} // namespace platform
