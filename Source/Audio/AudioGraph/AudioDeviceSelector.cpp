/*
 * Keeps plain pointers to the device manager's current type and device and passes each reported
 * change on to one listener. The pointers are refreshed before the listener is told, so it can
 * read the new device through the getters.
 */
#include "AudioDeviceSelector.h"

namespace vqxfrm
{
namespace
{
constexpr int kChannelsAsked = 100;
} // namespace

AudioDeviceSelector::AudioDeviceSelector (juce::AudioDeviceManager& m, AudioThreadCallbacker* c)
    : manager (&m), callbacker (c)
{
    recordCurrent();
    manager->addChangeListener (this);
    manager->initialise (kChannelsAsked, kChannelsAsked, nullptr, true, {}, nullptr);
    // The manager sends its change messages asynchronously, so the result of opening is read here
    // instead of waiting for the first one.
    recordCurrent();
}

AudioDeviceSelector::~AudioDeviceSelector() { detach(); }

void AudioDeviceSelector::detach()
{
    // The null test makes a second call harmless, such as the destructor's after an explicit
    // detach.
    if (manager != nullptr)
        manager->removeChangeListener (this);
    manager = nullptr;
}

void AudioDeviceSelector::recordCurrent()
{
    if (manager == nullptr)
        return;

    const auto& types = manager->getAvailableDeviceTypes();
    currentDeviceType = nullptr;
    for (auto* type : types)
        if (type->getTypeName() == manager->getCurrentAudioDeviceType())
            currentDeviceType = type;
    // With no matching name the first type stands in; the pointer stays null only when the list is
    // empty.
    if (currentDeviceType == nullptr && ! types.isEmpty())
        currentDeviceType = types.getFirst();

    currentDevice = manager->getCurrentAudioDevice();
}

void AudioDeviceSelector::changeListenerCallback (juce::ChangeBroadcaster*)
{
    recordCurrent();

    if (callbacker == nullptr || listener == nullptr)
        return;

    struct onAudioDeviceChangedTask : public AudioThreadCallbackTask
    {
        explicit onAudioDeviceChangedTask (Listener* l) : target (l) {}
        void execute() override
        {
            // A posted task can run after the listener has gone, so its existence is confirmed
            // first.
            if (ExistenceConfirmable::confirm (target))
                target->audioDeviceChanged();
        }
        Listener* target;
    };

    auto* target = listener;
    AudioThreadCallbacker::notifyOrPost<onAudioDeviceChangedTask> (
        callbacker, [target] { target->audioDeviceChanged(); }, target);
}

} // namespace vqxfrm
