/*
 * Carries out one sampler word. The volume goes to the sampler itself and needs no pad; the other
 * words first resolve values[0], a zero-based index, to a pad and its track, and answer with an
 * error when there is none. Loading and launching then go through the sampler, while mode, stop,
 * cue and routing act on the track directly.
 */
#include "EngineSession.h"

#include "EngineSessionWords.h"

namespace vqxfrm
{

std::string EngineSession::samplerWord (const MixCommand& command, const std::string& name)
{
    auto& sampler = *bridge->getUiManager().getSampler();
    if (name == "volume")
    {
        // The screens' sampler volume: the mixer's sampler channel.
        if (command.values[2] > 1.0)
            return error ("usage: sampler volume X (0..1, the sampler channel's volume)");
        pending.atOnce = true;
        sampler.setVolume (command.values[2]);
        return ok();
    }
    // Tracks 1..16 are the pads, deck 1's eight, then deck 2's; each holds
    // one sample (slot 1).
    const int padIndex = (int) command.values[0];
    auto* pad = sampler.getPad (padIndex);
    auto* track = pad != nullptr ? pad->getTrack() : nullptr;
    if (track == nullptr)
        return error ("the sampler has no pad " + std::to_string (padIndex + 1) + " (1..16: deck 1's pads, then deck 2's)");
    // For route this number is the zero-based master-out pair, not a slot, which is why the check
    // below leaves route out.
    const int slot = (int) command.values[1];
    if ((name == "load" || name == "mode" || name == "switch") && slot != 0)
        return error ("a sampler pad holds one sample: slot 1");
    if (name == "load")
    {
        // Checked here: the pad drops a file no reader opens without a word.
        const auto file = fileOf (command.text);
        if (const auto problem = tools::checkTrack (file, nullptr); problem.isNotEmpty())
            return error (command.text + ": " + problem.toStdString());
        // Splits the index into deck and pad: pad 11 has index 10, so deck index 1 and pad index
        // 2.
        sampler.loadSample (padIndex / 8, padIndex % 8, file.getFullPathName());
        return ok();
    }
    if (name == "mode")
        return track->setPlayMode (static_cast<ClipPlayMode> (command.values[2]), 0)
                 ? ok()
                 : error ("the track refused the mode (no clip in the slot)");
    // Both words start the pad by its index alone.
    if (name == "launch" || name == "switch")
        sampler.playWhenReady (padIndex);
    else if (name == "stop" || name == "forcestop")
        track->stopClip (name == "forcestop", false);
    else if (name == "cue")
        track->enableCueMonitor (command.switchValue != 0);
    else if (name == "route" && ! track->setMasterOutRouting (slot))
        return error ("the sampler has no master-out pair " + std::to_string (slot + 1));
    return ok();
}

} // namespace vqxfrm
