/*
 * Routes a remote command to the handlers registered for it. Each command indexes its own entry,
 * an enabled flag with a list of targets, and send() needs both a set flag and a target to
 * deliver. Commands start disabled, so adding a target is not enough: setEnabled() must be called
 * too.
 */
#include "RemoteCommandCenter.h"

#include <algorithm>

namespace platform
{

namespace
{
// In the order of the Command enum: both name lookups cast between index and enum, so the two must
// change together.
constexpr const char* kNames[] = { "play", "pause", "nextTrack", "previousTrack" };
}

RemoteCommandCenter& RemoteCommandCenter::shared()
{
    static RemoteCommandCenter centre;
    return centre;
}

void RemoteCommandCenter::addTarget (Command command, const void* owner, Handler handler)
{
    entries[(size_t) command].targets.push_back ({ owner, std::move (handler) });
}

// The owner is only compared, never dereferenced. All its targets go, under every command.
void RemoteCommandCenter::removeTargets (const void* owner)
{
    for (auto& entry : entries)
        entry.targets.erase (std::remove_if (entry.targets.begin(), entry.targets.end(),
                                             [owner] (const Target& t) { return t.owner == owner; }),
                             entry.targets.end());
}

void RemoteCommandCenter::setEnabled (Command command, bool enabled)
{
    entries[(size_t) command].enabled = enabled;
    juce::Logger::writeToLog ("remote command " + nameOf (command) + (enabled ? " enabled" : " disabled"));
}

bool RemoteCommandCenter::isEnabled (Command command) const
{
    return entries[(size_t) command].enabled;
}

int RemoteCommandCenter::targetCount (Command command) const
{
    return (int) entries[(size_t) command].targets.size();
}

RemoteCommandCenter::Status RemoteCommandCenter::send (Command command)
{
    juce::Logger::writeToLog ("remote command " + nameOf (command) + " sent");
    const auto& entry = entries[(size_t) command];
    if (! entry.enabled || entry.targets.empty())
        return Status::commandFailed;
    // A handler may add or remove targets: run a copy.
    const auto targets = entry.targets;
    auto status = Status::commandFailed;
    // A handler removed by an earlier one still runs in this round. Answers are overwritten:
    // commandFailed followed by success returns success.
    for (const auto& target : targets)
        status = target.handler();
    return status;
}

std::optional<RemoteCommandCenter::Command> RemoteCommandCenter::commandNamed (const juce::String& name)
{
    for (size_t i = 0; i < std::size (kNames); ++i)
        if (name == kNames[i])
            return (Command) i;
    return std::nullopt;
}

juce::String RemoteCommandCenter::nameOf (Command command)
{
    return kNames[(size_t) command];
}

} // namespace platform
