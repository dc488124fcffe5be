/*
 * Keeps one process-wide facade around a DJ system, forwards mixer settings and cue-button actions
 * to it, and reduces the answers to 0 or -1. Creation and deletion run under one recursive mutex,
 * while later lookups read an atomic pointer. Mixer setters fetch the mixer on each call and pass
 * its code through mixerResult. Cue operations find the deck and its client by the same index, so
 * clients must be added in deck order. They prefer the deck's published state and fall back on a
 * button table that all decks share.
 */
#include "DjEngineIF.h"

#include "TessaloomDjMobileSystem.h"

#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/mixer/DjMixerUnit.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace djengine
{

namespace
{
std::atomic<DjEngineIF*> engineInstance { nullptr };
// Touched only while engineMutex is held, so a plain bool is enough. It makes a nested getInstance
// on the constructing thread return null instead of building a second facade.
bool engineUnderConstruction = false;

// A function-local static is initialised thread-safely on first call, so the lock is usable even
// during static initialisation. It is recursive because code run while the system is being built
// or torn down may come back here on the same thread.
std::recursive_mutex& engineMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}


// The deck's hot cue `index` in milliseconds; false when it is not set. Read
// from the deck's published copy of its hot-cue list: the cue state itself
// belongs to the audio thread.
bool hotCueOf (vqxfrm::DjPlayerUnit& deck, int index, int& inMs, int& outMs)
{
    auto* state = deck.getControl().refDjPlayerState();
    if (state == nullptr)
        return false;
    // The list is kept in a local while the record taken from it is read. An index outside it
    // gives no record, and on a false return inMs and outMs keep the caller's values.
    const auto list = state->getHotCueInfoList();
    const auto* record = index >= 0 && index < list.size() ? list.getRecord (index) : nullptr;
    if (record == nullptr || record->getInPointMs() < 0)
        return false;
    inMs = record->getInPointMs();
    // Any negative out point becomes -1, so callers can test for a cue without an end by its sign
    // and pack it uniformly.
    outMs = record->getOutPointMs() < 0 ? -1 : record->getOutPointMs();
    return true;
}
} // namespace

DjEngineIF* DjEngineIF::getInstance()
{
    // Once the facade exists no lock is taken. The acquire pairs with the release store below, so
    // a thread that sees the pointer also sees its system in place.
    if (auto* existing = engineInstance.load (std::memory_order_acquire))
        return existing;

    const std::lock_guard<std::recursive_mutex> lock (engineMutex());
    // Checked again under the lock: another thread may have finished building between the first
    // load and the lock.
    if (engineInstance.load (std::memory_order_acquire) == nullptr && ! engineUnderConstruction)
    {
        engineUnderConstruction = true;
        auto* facade = new DjEngineIF();
        facade->system = std::make_unique<vqxfrm::TessaloomDjMobileSystem>();
        facade->system->connectToDevice();
        engineUnderConstruction = false;
        // Published only after the device is connected, so other threads wait at the mutex rather
        // than receive a half-built facade.
        engineInstance.store (facade, std::memory_order_release);
    }
    return engineInstance.load (std::memory_order_acquire);
}

void DjEngineIF::deleteInstance()
{
    const std::lock_guard<std::recursive_mutex> lock (engineMutex());
    delete engineInstance.load (std::memory_order_acquire);
    engineInstance.store (nullptr, std::memory_order_release);
}

// Every button starts at -1, which is what pack (-1, -1) yields: all 64 bits set, meaning neither
// an in nor an out point.
DjEngineIF::DjEngineIF() : cueButtons ((size_t) kNumCueButtons, -1)
{
    cueButtons.reserve (32);
}

DjEngineIF::DjEngineIF (std::unique_ptr<vqxfrm::TessaloomDjMobileSystem> s) : DjEngineIF()
{
    system = std::move (s);
}

DjEngineIF::~DjEngineIF()
{
    if (system != nullptr)
    {
        // The device is disconnected while the system is still whole; destroying it first would
        // leave nothing to disconnect.
        system->disconnectFromDevice();
        system.reset();
    }
    // Clears the global pointer only if it refers to this object. A facade made around an existing
    // system was not published by getInstance, and its end must not unpublish another one.
    auto* self = this;
    engineInstance.compare_exchange_strong (self, nullptr);
}

//==============================================================================
template <typename Operation>
int DjEngineIF::onMixer (const char* operation, Operation&& call) const
{
    // A missing system or mixer counts as code 1, which mixerResult turns into -1 like any other
    // nonzero code; the operation is then not called.
    auto* mixer = system != nullptr ? system->getMixer() : nullptr;
    return mixerResult (operation, mixer != nullptr ? call (*mixer) : 1);
}

int DjEngineIF::mixerResult (const char* operation, int result) const
{
    if (result == 0)
        return 0;
    // The text is formed for a debugger's eyes only; callers see -1.
    const juce::String text = juce::String (operation) + ": "
                            + (result == 3 ? "MIXER_ERROR_PARAMETER" : result == 2 ? "MIXER_NOT_SUPPORT" : "MIXER_NG");
    juce::ignoreUnused (text);
    return -1;
}

int DjEngineIF::setDigitalTrim (int channel, double value)
{
    auto* mixer = system != nullptr ? system->getMixer() : nullptr;
    if (system == nullptr || channel < 0 || channel >= system->getNumDecks())
        return -1;
    return mixerResult ("setDigitalTrim", mixer != nullptr ? mixer->setDigitalTrim (channel, (float) value) : 1);
}

int DjEngineIF::setEqualizer (int channel, int band, double value)
{
    auto* mixer = system != nullptr ? system->getMixer() : nullptr;
    if (system == nullptr || channel < 0 || channel >= system->getNumDecks())
        return -1;
    // A band outside 0 to 2 is sent as band 1 rather than refused, so 7 adjusts the same band as
    // 1.
    const int sent = band < 0 || band > 2 ? 1 : band;
    return mixerResult ("setEqualizer", mixer != nullptr ? mixer->setEqualizer (channel, sent, (float) value) : 1);
}

int DjEngineIF::setChannelFader (int channel, double value)
{
    auto* mixer = system != nullptr ? system->getMixer() : nullptr;
    if (system == nullptr || channel < 0 || channel >= system->getNumDecks())
        return -1;
    return mixerResult ("setChannelFader", mixer != nullptr ? mixer->setChannelFader (channel, (float) value) : 1);
}

int DjEngineIF::setCrossFader (double value)
{
    return onMixer ("setCrossFader", [&] (vqxfrm::DjMixerUnit& mixer) { return mixer.setCrossFader ((float) value); });
}

int DjEngineIF::setCrossFaderAssign (int channel, int assign)
{
    auto* mixer = system != nullptr ? system->getMixer() : nullptr;
    if (system == nullptr || channel < 0 || channel >= system->getNumDecks())
        return -1;
    // Renumbers the caller's sides for the mixer: 1 becomes 0, 2 becomes 1, and anything else, 0
    // included, becomes 2.
    const int sent = assign == 1 ? 0 : assign == 2 ? 1 : 2;
    return mixerResult ("setCrossFaderAssign", mixer != nullptr ? mixer->setCrossFaderAssign (channel, sent) : 1);
}

int DjEngineIF::setHeadphoneCueLevel (double value)
{
    return onMixer ("setHeadphoneCueLevel",
                    [&] (vqxfrm::DjMixerUnit& mixer) { return mixer.setHeadphoneCueLevel ((float) value); });
}

int DjEngineIF::setMixerEnabled (bool on)
{
    return onMixer ("setMixerEnabled", [&] (vqxfrm::DjMixerUnit& mixer) { return mixer.setMixerEnabled (on); });
}

int DjEngineIF::setDigitalTrimEnabled (bool on)
{
    return onMixer ("setDigitalTrimEnabled",
                    [&] (vqxfrm::DjMixerUnit& mixer) { return mixer.setDigitalTrimEnabled (on); });
}

int DjEngineIF::setDigitalTrimGain (double dB)
{
    return onMixer ("setDigitalTrimGain",
                    [&] (vqxfrm::DjMixerUnit& mixer) { return mixer.setDigitalTrimGain ((float) dB); });
}

int DjEngineIF::setEqualizerMode (int mode)
{
    return onMixer ("setEqualizerMode", [&] (vqxfrm::DjMixerUnit& mixer) { return mixer.setEqualizerMode (mode); });
}

int DjEngineIF::setChannelFaderCurve (int curve)
{
    return onMixer ("setChannelFaderCurve",
                    [&] (vqxfrm::DjMixerUnit& mixer) { return mixer.setChannelFaderCurve (curve); });
}

int DjEngineIF::setCrossFaderCurve (int type, int curve)
{
    return onMixer ("setCrossFaderCurve",
                    [&] (vqxfrm::DjMixerUnit& mixer) { return mixer.setCrossFaderCurve (type, curve); });
}

int DjEngineIF::setChannelMute (int channel, bool mute)
{
    // The channel is checked here because onMixer knows nothing of channels.
    if (system == nullptr || channel < 0 || channel >= system->getNumDecks())
        return -1;
    return onMixer ("setChannelMute",
                    [&] (vqxfrm::DjMixerUnit& mixer) { return mixer.setChannelMute (channel, mute); });
}

int DjEngineIF::setHeadphoneMasterCue (bool on)
{
    return onMixer ("setHeadphoneMasterCue",
                    [&] (vqxfrm::DjMixerUnit& mixer) { return mixer.setHeadphoneMasterCue (on); });
}

int DjEngineIF::setSamplerCue (bool on)
{
    return onMixer ("setSamplerCue", [&] (vqxfrm::DjMixerUnit& mixer) { return mixer.setSamplerCue (on); });
}

int DjEngineIF::setMasterVolume (double value)
{
    return onMixer ("setMasterVolume",
                    [&] (vqxfrm::DjMixerUnit& mixer) { return mixer.setMasterVolume ((float) value); });
}

int DjEngineIF::setMasterVolumeEnabled (bool on)
{
    // The stage's switch answers nothing: it always takes.
    return onMixer ("setMasterVolumeEnabled", [&] (vqxfrm::DjMixerUnit& mixer) {
        mixer.setMasterVolumeEnabled (on);
        return 0;
    });
}

int DjEngineIF::setOutputMute (bool on)
{
    return onMixer ("setOutputMute", [&] (vqxfrm::DjMixerUnit& mixer) { return mixer.setOutputMute (on); });
}

//==============================================================================
vqxfrm::DjPlayerUnit* DjEngineIF::deckAt (int deck) const
{
    // Tests the index against the running system's deck count, so callers need only a null check.
    if (system == nullptr || deck < 0 || deck >= system->getNumDecks())
        return nullptr;
    return system->getDeck (deck);
}

std::int64_t DjEngineIF::pack (int inMs, int outMs) noexcept
{
    // Both halves pass through uint32_t, or a negative in point would sign-extend over the out
    // half. For example, in 1000 and out -1 give 0xFFFFFFFF000003E8.
    return (std::int64_t) ((std::uint64_t) (std::uint32_t) outMs << 32 | (std::uint32_t) inMs);
}

void DjEngineIF::recordEntry (int number, int inMs, int outMs)
{
    if (number < (int) cueButtons.size())
        cueButtons[(size_t) number] = pack (inMs, outMs);
    else
        cueButtons.push_back (pack (inMs, outMs));
}

std::pair<int, int> DjEngineIF::getCueButtonEntry (int number) const
{
    if (number < 0 || number >= (int) cueButtons.size())
        return { -1, -1 };
    // Reverses pack: the narrowing cast keeps the low half, the shift brings down the high one,
    // and 0xFFFFFFFF reads back as -1.
    const auto packed = (std::uint64_t) cueButtons[(size_t) number];
    return { (int) (std::uint32_t) packed, (int) (std::uint32_t) (packed >> 32) };
}

int DjEngineIF::deleteHotCue (int deck, int number)
{
    if (number < 0 || number >= kNumCueButtons)
        return -1;
    // A deck outside 0..1 is answered -1 (not dereferenced).
    auto* unit = deckAt (deck);
    // The table holds one entry per button, not per deck, so the entry is cleared whichever deck
    // was named.
    recordEntry (number, -1, -1);
    if (number == 0)
        return -1;
    // Buttons 1 and 10 to 19 exist only in the table, so clearing the entry completes the
    // deletion.
    if (number < 2 || number > 9)
        return 0;
    if (unit == nullptr)
        return -1;
    // Button 2 is hot cue 0 and button 9 is hot cue 7. Subtracting 1 maps the control's 1 to 0 and
    // its 0 to -1.
    return unit->getControl().deleteHotCue (getClient (deck), number - 2) - 1;
}

int DjEngineIF::recCuePoint (int deck, int number)
{
    if (number < 0 || number > 19)
        return -1;
    auto* unit = deckAt (deck);
    if (unit == nullptr)
        return -1;
    auto* state = unit->getControl().refDjPlayerState();
    // Clamped to 0 because a negative in point would read as an unset button.
    const int elapsed = state != nullptr ? std::max (state->getElapsedTimeMs (false), 0) : 0;
    recordEntry (number, elapsed, -1);
    if (number == 0)
        return unit->getControl().setCurrentCue (getClient (deck), true) - 1;
    if (number == 1 || number >= 10)
        return 0;
    int inMs = -1, outMs = -1;
    // Skips recording when the same plain cue is already there. A hot cue with an out point at
    // this position does not match and is recorded anew.
    if (hotCueOf (*unit, number - 2, inMs, outMs) && inMs == elapsed && outMs < 0)
        return 0; // already there
    return unit->getControl().recHotCue (getClient (deck), number - 2) - 1;
}

std::int64_t DjEngineIF::getCuePointState (int deck, int number)
{
    auto* unit = deckAt (deck);
    if (unit == nullptr || number < 0 || number > 19)
        return -1;
    // Read up front as the fallback for each branch below.
    auto entry = getCueButtonEntry (number);
    if (number == 0)
    {
        // The deck's published state: its cue state belongs to the audio
        // thread.
        if (auto* state = unit->getControl().refDjPlayerState())
        {
            // A running loop comes before the current cue, but only with both points set and no
            // hot loop number; a loop started from a hot cue is left to its own button.
            const auto loop = state->getRunningLoop (false);
            if (loop.getInPointMs() >= 0 && loop.getOutPointMs() >= 0 && state->getHotLoopingNo() < 0)
                return pack (loop.getInPointMs(), loop.getOutPointMs());
            vqxfrm::BasicCueInfo cue;
            if (state->getCurrentCueInfo (cue) && cue.getInPointMs() >= 0)
                return pack (cue.getInPointMs(), cue.getOutPointMs());
        }
        return pack (entry.first, entry.second);
    }
    if (number >= 2 && number <= 9)
    {
        int inMs = -1, outMs = -1;
        if (hotCueOf (*unit, number - 2, inMs, outMs))
            return pack (inMs, outMs);
        // The table is shared by the decks: only a deck without a cue list
        // answers from it, else another deck's pad would seem set here.
        auto* state = unit->getControl().refDjPlayerState();
        if (state != nullptr && state->getHotCueInfoList().size() > 0)
            return pack (-1, -1);
        return pack (entry.first, entry.second);
    }
    return pack (entry.first, entry.second);
}

int DjEngineIF::launchCuePoint (int deck, int number, bool on)
{
    auto* unit = deckAt (deck);
    if (unit == nullptr)
        return -1;
    auto& control = unit->getControl();
    auto* state = control.refDjPlayerState();
    if (state == nullptr)
        return -1;
    const auto mode = state->getPlayMode();
    // Refuses before any command is sent: a deck without a loaded track, or one that is scanning,
    // leaves its cue untouched.
    if ((mode & vqxfrm::IDjPlayerState::kTrackLoaded) == 0 || state->getScanMode() != 0)
        return -1;
    if (number >= 2 && number <= 9)
    {
        control.launchHotCue (getClient (deck), number - 2, on, vqxfrm::IDjPlayerControl::kNoKeyChange);
        return 0;
    }
    // Of the remaining buttons, 0 and 10 to 19 act on the current cue; others return 0 without
    // doing anything.
    if (number != 0 && (number < 10 || number > 19))
        return 0;
    const bool touching = state->isScratching();
    // The cue is set before the jumps below, so a jump that follows goes to the newly set point.
    // Mode 16 matches neither later test and ends here with 0.
    if (mode == 16 || touching)
        control.setCurrentCue (getClient (deck), true);
    // Modes are compared as whole values, so one with a further bit set falls through to the final
    // return. While the platter is touched the deck goes back without the keep-playing variant.
    if (mode == 4112)
    {
        if (touching)
            control.backToCurrentCue (getClient (deck));
        else
            control.backToCurrentCueAndKeepPlaying (getClient (deck));
        return 0;
    }
    if (mode == 272)
    {
        vqxfrm::BasicCueInfo cue;
        // Without a current cue there is nowhere to return to, so the caller gets -1 and no
        // command is sent.
        if (! control.refDjPlayerState()->getCurrentCueInfo (cue) || cue.getInPointMs() < 0)
            return -1;
        control.backToCurrentCue (getClient (deck));
        return 0;
    }
    return 0;
}

void DjEngineIF::addClient (vqxfrm::IControlClient* client)
{
    // Position in the list is the deck index, so null and repeated clients are skipped; either
    // would shift the clients added after it. The pointers are not owned.
    if (client != nullptr && std::find (clients.begin(), clients.end(), client) == clients.end())
        clients.push_back (client);
}

void DjEngineIF::removeClient (vqxfrm::IControlClient* client)
{
    // Later clients move down one place: with two in the list, removing the first makes the second
    // answer for deck 0.
    clients.erase (std::remove (clients.begin(), clients.end(), client), clients.end());
}

vqxfrm::IControlClient* DjEngineIF::getClient (int deck) const noexcept
{
    return deck >= 0 && deck < (int) clients.size() ? clients[(size_t) deck] : nullptr;
}

juce::AudioDeviceManager* DjEngineIF::getDeviceManager() const
{
    return system != nullptr ? system->getDeviceManager() : nullptr;
}

} // namespace djengine
