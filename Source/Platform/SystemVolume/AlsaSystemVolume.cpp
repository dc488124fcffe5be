/*
 * Follows one playback control of an ALSA mixer. create() opens the card, picks the control and
 * builds the object, whose constructor reads the first volume and hooks a callback to the control.
 * start() then runs a thread that sleeps in poll() until the mixer has events or stop() writes to
 * a pipe. Handling the events fires the callback, which stores the new volume and posts it through
 * SystemVolume.
 */
#include "AlsaSystemVolume.h"

#include <alsa/asoundlib.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform
{

// Owns the mixer handle, so each early return in create() closes what was opened. The element
// belongs to the handle and is valid only while that is open.
struct AlsaSystemVolume::Mixer
{
    ~Mixer()
    {
        if (handle != nullptr)
            snd_mixer_close (handle);
    }

    // The control's volume now: the loudest channel across its range; 0
    // while its playback switch is off.
    float read() const
    {
        // With a range of 0 to 64 and channels at 16 and 48, the result is 48 / 64 = 0.75. An
        // empty range gives 0 and avoids dividing by zero.
        long low = 0, high = 0;
        snd_mixer_selem_get_playback_volume_range (element, &low, &high);
        if (high <= low)
            return 0.0f;
        long loudest = low;
        // A control without a switch counts as on from the start; with one, a single channel
        // switched on is enough.
        bool anyOn = ! snd_mixer_selem_has_playback_switch (element);
        for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c)
        {
            const auto channel = (snd_mixer_selem_channel_id_t) c;
            if (! snd_mixer_selem_has_playback_channel (element, channel))
                continue;
            long value = low;
            if (snd_mixer_selem_get_playback_volume (element, channel, &value) == 0)
                loudest = std::max (loudest, value);
            int on = 1;
            if (snd_mixer_selem_has_playback_switch (element)
                && snd_mixer_selem_get_playback_switch (element, channel, &on) == 0 && on != 0)
                anyOn = true;
        }
        return anyOn ? (float) (loudest - low) / (float) (high - low) : 0.0f;
    }

    snd_mixer_t* handle = nullptr;
    snd_mixer_elem_t* element = nullptr;
};

std::shared_ptr<AlsaSystemVolume> AlsaSystemVolume::create (const juce::String& cardName, juce::String* whyNot)
{
    const auto fail = [whyNot] (const juce::String& reason, int error) {
        if (whyNot != nullptr)
            *whyNot = reason + (error < 0 ? juce::String (": ") + snd_strerror (error) : juce::String());
        return std::shared_ptr<AlsaSystemVolume>();
    };

    auto mixer = std::make_unique<Mixer>();
    if (const int e = snd_mixer_open (&mixer->handle, 0); e < 0)
        return fail ("no mixer", e);
    if (const int e = snd_mixer_attach (mixer->handle, cardName.toRawUTF8()); e < 0)
        return fail ("no mixer on " + cardName, e);
    if (const int e = snd_mixer_selem_register (mixer->handle, nullptr, nullptr); e < 0)
        return fail ("mixer controls unreadable", e);
    if (const int e = snd_mixer_load (mixer->handle); e < 0)
        return fail ("mixer controls unreadable", e);

    snd_mixer_elem_t* firstWithVolume = nullptr;
    for (auto* e = snd_mixer_first_elem (mixer->handle); e != nullptr; e = snd_mixer_elem_next (e))
    {
        if (! snd_mixer_selem_is_active (e) || ! snd_mixer_selem_has_playback_volume (e))
            continue;
        const juce::String name (snd_mixer_selem_get_name (e));
        // "Master" wins wherever it stands in the list; "PCM" is taken only while nothing is
        // chosen. So PCM then Master gives Master, and Headphone then PCM gives PCM.
        if (name == "Master" || (name == "PCM" && (mixer->element == nullptr)))
            mixer->element = e;
        if (firstWithVolume == nullptr)
            firstWithVolume = e;
    }
    if (mixer->element == nullptr)
        mixer->element = firstWithVolume;
    if (mixer->element == nullptr)
        return fail ("no playback volume control on " + cardName, 0);

    return std::shared_ptr<AlsaSystemVolume> (new AlsaSystemVolume (std::move (mixer)));
}

AlsaSystemVolume::AlsaSystemVolume (std::unique_ptr<Mixer> m) : mixer (std::move (m))
{
    control = snd_mixer_selem_get_name (mixer->element);
    volume.store (mixer->read(), std::memory_order_relaxed);
    snd_mixer_elem_set_callback_private (mixer->element, this);
    snd_mixer_elem_set_callback (mixer->element, [] (snd_mixer_elem_t* element, unsigned int mask) {
        // ALSA's REMOVE mask has all bits set, the VALUE bit included, so it is ruled out by name:
        // a control that is going away must not be read.
        if ((mask & SND_CTL_EVENT_MASK_VALUE) != 0 && mask != SND_CTL_EVENT_MASK_REMOVE)
            static_cast<AlsaSystemVolume*> (snd_mixer_elem_get_callback_private (element))->controlChanged();
        return 0;
    });
}

AlsaSystemVolume::~AlsaSystemVolume()
{
    stop();
}

void AlsaSystemVolume::start()
{
    // A watcher that is still joinable makes a second start() do nothing. If the pipe can't be
    // made no thread starts, as it could not be woken to stop.
    if (watcher.joinable() || pipe (wakePipe) != 0)
        return;
    watcher = std::thread ([this] { watch(); });
}

void AlsaSystemVolume::stop()
{
    if (! watcher.joinable())
        return;
    // The watcher polls without a timeout, so this byte is what wakes it. The pipe is closed only
    // after the join, while no thread polls it any more.
    const char wake = 1;
    [[maybe_unused]] const auto written = write (wakePipe[1], &wake, 1);
    watcher.join();
    close (wakePipe[0]);
    close (wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}

void AlsaSystemVolume::watch()
{
    juce::Thread::setCurrentThreadName ("SystemVolume");
    const int count = snd_mixer_poll_descriptors_count (mixer->handle);
    // Slot 0 is the wake pipe and the mixer's descriptors follow: a count of 2 makes 3 slots.
    std::vector<pollfd> fds ((size_t) std::max (count, 0) + 1);
    fds[0] = { wakePipe[0], POLLIN, 0 };
    if (count > 0)
        snd_mixer_poll_descriptors (mixer->handle, fds.data() + 1, (unsigned) count);

    for (;;)
    {
        if (poll (fds.data(), (nfds_t) fds.size(), -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if ((fds[0].revents & POLLIN) != 0)
            return;
        // ALSA translates the raw poll results into mixer events, as its descriptors need not map
        // to them one to one.
        unsigned short events = 0;
        snd_mixer_poll_descriptors_revents (mixer->handle, fds.data() + 1, (unsigned) count, &events);
        if ((events & (POLLERR | POLLNVAL)) != 0)
            return;
        // Handling the events calls the watched control's callback for each
        // change of its values.
        if ((events & POLLIN) != 0)
            snd_mixer_handle_events (mixer->handle);
    }
}

void AlsaSystemVolume::controlChanged()
{
    const float now = mixer->read();
    // Stored before posting, so an observer that asks for the volume gets the new value.
    volume.store (now, std::memory_order_relaxed);
    SystemVolume::shared().postVolumeChange (now);
}

} // namespace platform
