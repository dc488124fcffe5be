#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace platform
{

// The media remote commands (play, pause, next and previous track) that
// lock screens, headsets and media keys send on the phone. The desktop has
// no such source here: commands come from the tests and the command words,
// through send(); every registration and command is written to the log.
//
// Threads: the main thread only (handlers run on the sending thread).
class RemoteCommandCenter
{
public:
    enum class Command { play, pause, nextTrack, previousTrack };
    enum class Status { success, noSuchContent, noActionableNowPlayingItem, commandFailed };
    using Handler = std::function<Status()>;

    static RemoteCommandCenter& shared();

    void addTarget (Command command, const void* owner, Handler handler);
    void removeTargets (const void* owner);
    void setEnabled (Command command, bool enabled);
    bool isEnabled (Command command) const;
    int targetCount (Command command) const;

    // Delivers a command: a disabled command or one without target fails;
    // otherwise every target runs in order and the last answer is returned.
    Status send (Command command);

    // "play", "pause", "nextTrack", "previousTrack".
    static std::optional<Command> commandNamed (const juce::String& name);
    static juce::String nameOf (Command command);

private:
    struct Target
    {
        const void* owner;
        Handler handler;
    };
    struct Entry
    {
        bool enabled = false;
        std::vector<Target> targets;
    };
    std::array<Entry, 4> entries;
};

} // namespace platform
