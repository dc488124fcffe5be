#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vqxfrm
{
class DjPlayerUnit;
class IControlClient;
class TessaloomDjMobileSystem;
} // namespace vqxfrm

namespace djengine
{

// The process-wide entry to the engine. The first getInstance builds the DJ
// system and connects it to the audio device; afterwards the program
// reaches decks, mixer, sampler and recorder through getSystem. Besides, six
// mixer setters (0 or -1) and a cue-button layer mapping buttons 0 to 19 onto
// a deck's memory cue (0), hot cues 0 to 7 (2 to 9) and the remaining
// buttons, with a table of what each button last recorded.
//
// Threads: getInstance from any thread (the instance pointer is atomic; the
// global recursive mutex guards creation and deletion); the setters and cue
// operations on the message thread.
class DjEngineIF : public juce::AudioIODeviceCallback, public juce::ChangeBroadcaster
{
public:
    static constexpr int kNumCueButtons = 20;

    // The facade, built on first use; null when called from inside its own
    // construction.
    static DjEngineIF* getInstance();
    // Deletes the facade under the global mutex (application shut-down).
    static void deleteInstance();

    ~DjEngineIF() override;

    vqxfrm::TessaloomDjMobileSystem* getSystem() const noexcept { return system.get(); }
    // The system's audio device manager, null before the system exists.
    juce::AudioDeviceManager* getDeviceManager() const;

    // Mixer setters: 0, or -1 for a channel beyond the decks or a mixer
    // error.
    int setDigitalTrim (int channel, double value);
    int setEqualizer (int channel, int band, double value);
    int setChannelFader (int channel, double value);
    int setCrossFader (double value);
    int setCrossFaderAssign (int channel, int assign);
    int setHeadphoneCueLevel (double value);
    // The mixer's settings that no screen control holds, for the command
    // screen's mixer words (curves, modes and the stages switched on or off).
    int setMixerEnabled (bool on);
    int setDigitalTrimEnabled (bool on);
    int setDigitalTrimGain (double dB);
    int setEqualizerMode (int mode);
    int setChannelFaderCurve (int curve);
    int setCrossFaderCurve (int type, int curve);
    int setChannelMute (int channel, bool mute);
    int setHeadphoneMasterCue (bool on);
    int setSamplerCue (bool on);
    int setMasterVolume (double value);
    int setMasterVolumeEnabled (bool on);
    int setOutputMute (bool on);

    // Cue buttons (deck 0 or 1, number 0 to 19); -1 for a deck or number out
    // of range.
    int deleteHotCue (int deck, int number);
    int recCuePoint (int deck, int number);
    // Packed positions: out in the high 32 bits, in in the low; -1 for none.
    std::int64_t getCuePointState (int deck, int number);
    int launchCuePoint (int deck, int number, bool on);

    // The cue-button table entry (in, out) in milliseconds.
    std::pair<int, int> getCueButtonEntry (int number) const;

    // The decks' control clients, read by deck index (the UI side appends
    // each deck's client once): null for an index beyond the list.
    void addClient (vqxfrm::IControlClient* client);
    void removeClient (vqxfrm::IControlClient* client);
    vqxfrm::IControlClient* getClient (int deck) const noexcept;
    int getNumClients() const noexcept { return (int) clients.size(); }

    // juce::AudioIODeviceCallback: never registered, nothing to do.
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override {}
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    // Builds a facade around an existing system (tests that need more than
    // one engine in a process).
    explicit DjEngineIF (std::unique_ptr<vqxfrm::TessaloomDjMobileSystem> system);

private:
    DjEngineIF();

    vqxfrm::DjPlayerUnit* deckAt (int deck) const;
    int mixerResult (const char* operation, int result) const;
    // The operation on the mixer, answered as the setters answer (not ready
    // without a mixer).
    template <typename Operation>
    int onMixer (const char* operation, Operation&& call) const;
    void recordEntry (int number, int inMs, int outMs);
    static std::int64_t pack (int inMs, int outMs) noexcept;

    std::unique_ptr<vqxfrm::TessaloomDjMobileSystem> system;
    std::vector<std::int64_t> cueButtons;
    std::vector<vqxfrm::IControlClient*> clients;
};

} // namespace djengine
