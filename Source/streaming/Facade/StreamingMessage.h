#pragma once

#include <juce_events/juce_events.h>

namespace streaming
{

// A message of the streaming layer, delivered to a juce::MessageListener on
// the message thread: its code tells the kind, the location names the track
// it is about. Reference-counted: it lives as long as the last holder.
class StreamingMessage : public juce::Message
{
public:
    StreamingMessage (int code, juce::String trackLocation) : messageCode (code), location (std::move (trackLocation)) {}

    int messageCode;
    juce::String location;
};

} // namespace streaming
