/*
 * Presents ALSA playback devices as the audio session's output route and works out which device,
 * rate and buffer size playback will use. Creation proves that the named PCM opens, scans the
 * cards, stores both results, and only then starts a timer that rescans. Setters just store a
 * preference under the lock; the getters derive their answers from those preferences and the
 * probed limits each time they are called, so a new category or route takes effect at the next
 * read. The mutex is not recursive, so methods that take it must not call one another while
 * holding it.
 */
#include "AlsaAudioSession.h"

#include "AudioSession.h"

#include <alsa/asoundlib.h>

#include <cmath>

namespace platform
{
namespace
{
constexpr int kRescanIntervalMs = 2000;
constexpr int kMaxPortChannels = 32;
constexpr double kStandardRates[] = { 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000 };

// The order of the tests decides: the driver is looked at first, so a USB card stays a USB port
// even if its PCM name contains "Headphone". HDMI may show in either the PCM name or the card
// name. Whatever matches nothing counts as the built-in speaker.
juce::String portTypeFor (const juce::String& driver, const juce::String& cardName, const juce::String& pcmName)
{
    if (driver == "USB-Audio")
        return AudioSessionPortType::usbAudio;
    if (pcmName.containsIgnoreCase ("HDMI") || pcmName.containsIgnoreCase ("DisplayPort")
        || cardName.containsIgnoreCase ("HDMI"))
        return AudioSessionPortType::hdmi;
    if (pcmName.containsIgnoreCase ("Headphone"))
        return AudioSessionPortType::headphones;
    return AudioSessionPortType::builtInSpeaker;
}

// Replaces the port's channels with names built from the port name, so portName must be set first.
// A port "DAC" with 2 channels gets "DAC 1" and "DAC 2", numbered 1 and 2.
void nameChannels (AudioSessionPortDescription& port, int channels)
{
    port.channels.clear();
    for (int c = 0; c < channels; ++c)
        port.channels.push_back ({ port.portName + " " + juce::String (c + 1), c + 1 });
}

// Doubles from 16 while the next power still fits: 240 frames goes 16, 32, 64, 128 and stops, as
// 256 is too many. The device's limits are applied last and win over the power of two, so with a
// low of 441 the answer is 441.
int powerOfTwoAtMost (double frames, int low, int high)
{
    int result = 16;
    // The small tolerance keeps a duration that was computed as 256 / rate from falling to 128
    // when multiplying back gives a hair under 256.
    while (result * 2 <= frames + 1.0e-6 && result < 4096)
        result *= 2;
    // Raising high to at least low keeps the range valid for jlimit.
    return juce::jlimit (low, std::max (low, high), result);
}
} // namespace

// Polls for card changes through a plain reference to the session, so it must not outlive it; the
// session owns it and drops it first in its destructor.
class AlsaAudioSession::HotPlugWatcher : private juce::Timer
{
public:
    explicit HotPlugWatcher (AlsaAudioSession& s) : session (s) { startTimer (kRescanIntervalMs); }
    ~HotPlugWatcher() override { stopTimer(); }

private:
    void timerCallback() override
    {
        // The count has to be read before rescan(), which may replace the outputs. Each of these
        // calls takes the session's lock by itself, and none is held while the notification is
        // posted, so observers can query the session.
        const auto before = session.getCurrentRoute().outputs.size();
        if (! session.rescan())
            return;
        const auto after = session.getCurrentRoute().outputs.size();
        // Only the number of ports picks the reason: going from 2 to 1 reports a lost device,
        // while an equal count with different ports is reported as a new one.
        AudioSession::shared().postRouteChange (after >= before ? routeChangeNewDeviceAvailable
                                                                : routeChangeOldDeviceUnavailable);
    }

    AlsaAudioSession& session;
};

std::shared_ptr<AlsaAudioSession> AlsaAudioSession::create (juce::String* whyNot)
{
    return create ("default", whyNot);
}

std::shared_ptr<AlsaAudioSession> AlsaAudioSession::create (const juce::String& pcmName, juce::String* whyNot)
{
    // Lets each failure return in one statement; whyNot may be null.
    const auto refuse = [&] (const juce::String& reason) -> std::shared_ptr<AlsaAudioSession> {
        if (whyNot != nullptr)
            *whyNot = reason;
        return nullptr;
    };
    if (pcmName.isEmpty())
        return refuse ("no ALSA device named");

    // The named PCM must open; "default" reaches PipeWire or PulseAudio
    // where they run, or the first card.
    snd_pcm_t* pcm = nullptr;
    // Non-blocking mode makes a busy device fail at once instead of waiting for it to become free.
    if (const int error = snd_pcm_open (&pcm, pcmName.toRawUTF8(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK); error < 0)
        return refuse ("ALSA device \"" + pcmName + "\" does not open: " + juce::String (snd_strerror (error)));
    // This open was only a test. The handle is released before the scan and the probe below, which
    // open devices themselves and could otherwise find this one busy.
    snd_pcm_close (pcm);

    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<AlsaAudioSession> session (new AlsaAudioSession());
    session->outputs = scanDevices();

    Device named;
    named.port.portName = pcmName;
    named.port.portType = AudioSessionPortType::lineOut;
    // Filling in two channels beforehand stops probeDevice() from replacing them with the device's
    // maximum.
    nameChannels (named.port, 2);
    named = probeDevice (pcmName, named);
    if (named.rates.empty())
        return refuse ("ALSA device \"" + pcmName + "\" plays none of the standard sample rates");
    session->defaultDevice = named;
    // Without a card of its own (a sound server, a plug-in device) the
    // route is the named device.
    if (session->outputs.empty())
        session->outputs.push_back (named);

    // Started last, so that the first timer callback finds outputs and defaultDevice filled in.
    session->watcher = std::make_unique<HotPlugWatcher> (*session);
    return session;
}

AlsaAudioSession::~AlsaAudioSession() { watcher.reset(); }

// Takes a partly filled device and returns it with what the hardware accepts. Empty rates are the
// sign that nothing could be learnt: create() then refuses the device, while scanDevices() puts in
// fallback rates. The port's name and type pass through untouched.
AlsaAudioSession::Device AlsaAudioSession::probeDevice (const juce::String& pcmName, Device device)
{
    device.pcmName = pcmName;
    device.rates.clear();

    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open (&pcm, pcmName.toRawUTF8(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return device;

    snd_pcm_hw_params_t* params = nullptr;
    // Allocated on the stack, so it needs no free and is gone when the function returns.
    snd_pcm_hw_params_alloca (&params);
    if (snd_pcm_hw_params_any (pcm, params) >= 0)
    {
        unsigned int maxChannels = 2;
        // Channels the caller has already named are kept; otherwise the reported maximum is used,
        // up to kMaxPortChannels.
        if (snd_pcm_hw_params_get_channels_max (params, &maxChannels) >= 0 && device.port.channels.empty())
            nameChannels (device.port, (int) std::min<unsigned int> (maxChannels, kMaxPortChannels));

        // Testing a rate leaves params unchanged, so each one is checked against the full range of
        // configurations. The table ascends, and so does the resulting list, which rateFor()
        // relies on for ties.
        for (auto rate : kStandardRates)
            if (snd_pcm_hw_params_test_rate (pcm, params, (unsigned int) rate, 0) == 0)
                device.rates.push_back (rate);

        snd_pcm_uframes_t minPeriod = 16, maxPeriod = 4096;
        int dir = 0;
        // The limits are narrowed to 16 to 4096 frames, the same span powerOfTwoAtMost() searches.
        // A failed query leaves the defaults of Device.
        if (snd_pcm_hw_params_get_period_size_min (params, &minPeriod, &dir) >= 0)
            device.minPeriod = (int) std::max<snd_pcm_uframes_t> (minPeriod, 16);
        if (snd_pcm_hw_params_get_period_size_max (params, &maxPeriod, &dir) >= 0)
            device.maxPeriod = (int) std::min<snd_pcm_uframes_t> (maxPeriod, 4096);
    }
    snd_pcm_close (pcm);
    return device;
}

std::vector<AlsaAudioSession::Device> AlsaAudioSession::scanDevices()
{
    std::vector<Device> devices;
    int card = -1;

    // Starting from -1 asks for the first card; ALSA sets the index back to -1 after the last one.
    while (snd_card_next (&card) == 0 && card >= 0)
    {
        const auto ctlName = "hw:" + juce::String (card);
        snd_ctl_t* ctl = nullptr;
        if (snd_ctl_open (&ctl, ctlName.toRawUTF8(), 0) < 0)
            continue;

        snd_ctl_card_info_t* cardInfo = nullptr;
        snd_ctl_card_info_alloca (&cardInfo);
        juce::String cardName, driver;
        if (snd_ctl_card_info (ctl, cardInfo) >= 0)
        {
            cardName = snd_ctl_card_info_get_name (cardInfo);
            driver = snd_ctl_card_info_get_driver (cardInfo);
        }

        snd_pcm_info_t* pcmInfo = nullptr;
        snd_pcm_info_alloca (&pcmInfo);
        int device = -1;

        while (snd_ctl_pcm_next_device (ctl, &device) == 0 && device >= 0)
        {
            snd_pcm_info_set_device (pcmInfo, (unsigned int) device);
            snd_pcm_info_set_subdevice (pcmInfo, 0);
            snd_pcm_info_set_stream (pcmInfo, SND_PCM_STREAM_PLAYBACK);
            // The query is for the playback stream, so a capture-only device fails here and is
            // left out of the route.
            if (snd_ctl_pcm_info (ctl, pcmInfo) < 0)
                continue;

            const juce::String pcmName = snd_pcm_info_get_name (pcmInfo);
            Device d;
            d.port.portName = cardName + (pcmName.isNotEmpty() ? " " + pcmName : juce::String());
            d.port.portType = portTypeFor (driver, cardName, pcmName);
            d = probeDevice ("hw:" + juce::String (card) + "," + juce::String (device), d);
            // A device that could not be opened has no channels yet and is taken as stereo.
            if (d.port.channels.empty())
                nameChannels (d.port, 2);
            if (d.rates.empty())
                d.rates = { 44100.0, 48000.0 }; // busy device: the rates every card offers
            devices.push_back (std::move (d));
        }
        snd_ctl_close (ctl);
    }
    return devices;
}

bool AlsaAudioSession::rescan()
{
    // Scanning opens every device and touches no member, so it runs before the lock is taken and
    // other threads are not held up meanwhile.
    auto scanned = scanDevices();
    const std::lock_guard<std::mutex> l (lock);

    // A device busy playing cannot be probed: keep what was learnt earlier.
    for (auto& device : scanned)
        for (const auto& known : outputs)
            if (known.pcmName == device.pcmName && known.port.portName == device.port.portName)
                device = known;

    // Compares ports by position, so a different order counts as a change too; rates and period
    // limits are not compared.
    const auto changed = [&]
    {
        if (scanned.size() != outputs.size())
            return true;
        for (size_t i = 0; i < scanned.size(); ++i)
            if (! (scanned[i].port == outputs[i].port))
                return true;
        return false;
    }();

    if (changed && ! scanned.empty())
        outputs = std::move (scanned);
    return changed && ! outputs.empty();
}

// The pointer leads into outputs or to defaultDevice. It is valid only while the caller holds the
// lock, as rescan() may replace the vector.
const AlsaAudioSession::Device* AlsaAudioSession::targetDevice() const
{
    if (category == AudioSessionCategory::multiRoute)
    {
        const Device* multiRoute = nullptr;
        // No break here: the last matching port wins.
        for (const auto& d : outputs)
            if (d.port.portType == AudioSessionPortType::usbAudio || d.port.portType == AudioSessionPortType::hdmi)
                multiRoute = &d;
        if (multiRoute != nullptr)
            return multiRoute;
    }
    return &defaultDevice;
}

AlsaAudioSession::PlaybackTarget AlsaAudioSession::getPlaybackTarget() const
{
    const std::lock_guard<std::mutex> l (lock);
    const auto* device = targetDevice();
    PlaybackTarget target;

    if (device == &defaultDevice)
    {
        target.pcmName = defaultDevice.pcmName;
        target.hardwareChannels = 2;
        return target;
    }

    // Turns "hw:1,3" into "plughw:1,3", so ALSA converts formats the hardware does not take.
    target.pcmName = device->pcmName.replace ("hw:", "plughw:");
    target.hardwareChannels = (int) device->port.channels.size();
    target.firstRouteChannel = 0;
    // Adds up the channels of the ports ahead of the target: after one stereo port, an HDMI port
    // starts at index 2.
    for (const auto& d : outputs)
    {
        if (&d == device)
            break;
        target.firstRouteChannel += (int) d.port.channels.size();
    }
    return target;
}

bool AlsaAudioSession::setActive (bool, juce::String*) { return true; }

bool AlsaAudioSession::setCategory (AudioSessionCategory newCategory, int, juce::String*)
{
    const std::lock_guard<std::mutex> l (lock);
    category = newCategory;
    return true;
}

AudioSessionCategory AlsaAudioSession::getCategory() const
{
    const std::lock_guard<std::mutex> l (lock);
    return category;
}

bool AlsaAudioSession::setMode (AudioSessionMode newMode, juce::String*)
{
    const std::lock_guard<std::mutex> l (lock);
    mode = newMode;
    return true;
}

AudioSessionMode AlsaAudioSession::getMode() const
{
    const std::lock_guard<std::mutex> l (lock);
    return mode;
}

// Picks the closest supported rate: with 44100 and 48000 available, 96000 gives 48000. The strict
// comparison leaves a tie, such as 46050, with the earlier and lower rate.
double AlsaAudioSession::rateFor (const Device& device, double preferred) const
{
    if (device.rates.empty())
        return preferred;
    auto best = device.rates.front();
    for (auto r : device.rates)
        if (std::abs (r - preferred) < std::abs (best - preferred))
            best = r;
    return best;
}

bool AlsaAudioSession::setPreferredSampleRate (double rate, juce::String*)
{
    const std::lock_guard<std::mutex> l (lock);
    preferredRate = rate;
    return true;
}

double AlsaAudioSession::getSampleRate() const
{
    const std::lock_guard<std::mutex> l (lock);
    return rateFor (*targetDevice(), preferredRate);
}

bool AlsaAudioSession::setPreferredIOBufferDuration (double seconds, juce::String*)
{
    const std::lock_guard<std::mutex> l (lock);
    preferredDuration = seconds;
    return true;
}

double AlsaAudioSession::getIOBufferDuration() const
{
    const std::lock_guard<std::mutex> l (lock);
    const auto* device = targetDevice();
    const auto rate = rateFor (*device, preferredRate);
    if (rate <= 0.0)
        return 0.0;
    // Without a preferred duration the buffer starts from 256 frames. At 48000 Hz a wish of 0.005
    // s is 240 frames, which becomes 128, so about 2.7 ms is reported.
    const auto preferredFrames = preferredDuration > 0.0 ? preferredDuration * rate : 256.0;
    return powerOfTwoAtMost (preferredFrames, device->minPeriod, device->maxPeriod) / rate;
}

bool AlsaAudioSession::isInputAvailable() const { return false; }

double AlsaAudioSession::getOutputLatency() const
{
    // Two periods of ALSA buffer stand between a render and the speaker.
    return 2.0 * getIOBufferDuration();
}

double AlsaAudioSession::getInputLatency() const { return 0.0; }

// Returns a copy, which stays valid when a later rescan replaces the outputs.
AudioSessionRouteDescription AlsaAudioSession::getCurrentRoute() const
{
    const std::lock_guard<std::mutex> l (lock);
    AudioSessionRouteDescription route;
    route.inputs = inputs;
    for (const auto& d : outputs)
        route.outputs.push_back (d.port);
    return route;
}

bool AlsaAudioSession::overrideOutputAudioPort (AudioSessionPortOverride, juce::String*)
{
    return true; // a desktop has no earpiece to move away from
}

} // namespace platform
