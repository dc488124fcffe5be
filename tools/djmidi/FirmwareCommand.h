#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace djmidi
{

// djmidi firmware check|update NAME: connects the controller of that MIDI
// endpoint through the registry, runs the manual firmware update flow with
// the console's alerts and prints them. check declines an offered update;
// update takes it when `consent` is given (--yes), else declines too. With
// an image file the update installs that file without the list.
struct FirmwareCommand
{
    bool update = false;
    juce::String endpoint;
    juce::File image;        // update only; none: from the firmware server
    juce::String server;     // empty: the stored "firmware server" setting
    juce::String caFile;     // empty: the system's certificate store
    bool consent = false;
    int errorDelayMs = 1000; // the flow's pause before an error alert
    int connectTimeoutMs = 5000;

    // Runs on the calling thread, which must be the message thread, with the
    // MIDI back-end in use. 0 when the firmware was installed (+1), the
    // controller is up to date or an offered update was declined; the flow's
    // error code otherwise (code 0, a failed list request, gives 1); 1 when
    // the MIDI back-end has no such input.
    int run (std::ostream& out) const;
};

} // namespace djmidi
