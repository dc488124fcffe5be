#pragma once

#include "FWUpdater.h"

#include <functional>
#include <memory>

namespace djplay
{

// The one firmware updater of the application, kept by the UI manager: made
// for the connected model on first use, its listener callbacks relayed as
// the notifications the update flow hears ("info": the version as an int,
// the progress as a float from 0 to 1, the final status as an int), and
// cancelled and deleted when a controller goes (release).
//
// Threads: message thread only; the notifications are posted on it.
class FWUpdaterSlot : private FWUpdater::Listener
{
public:
    static constexpr const char* kVersionNotification = "DeviceNotificationFWVersion";
    static constexpr const char* kProgressNotification = "DeviceNotificationFWUpdateProgress";
    static constexpr const char* kStatusNotification = "DeviceNotificationFWUpdateStatus";
    static constexpr const char* kInfoKey = "info";

    // Makes the updater of a model name; null for a model without one.
    using Factory = std::function<std::unique_ptr<FWUpdater> (const juce::String& modelName)>;

    // Without a factory: the updater of the registry's connection of that
    // model (ModelFWUpdater::forConnectedController).
    explicit FWUpdaterSlot (Factory factory = {});
    ~FWUpdaterSlot() override;

    // The updater held, or a new one for `modelName` ("KZT-410",
    // "KZT-Tiko4"); null when there is none for that name.
    FWUpdater* obtain (const juce::String& modelName);
    FWUpdater* get() const noexcept { return updater.get(); }
    // Cancels the running request or transfer (its outcome is still
    // relayed), stops listening and deletes the updater.
    void release();

private:
    void fwVersion (int version, int dateStamp) override;
    void fwUpdateStatus (int status) override;
    void fwUpdateProgress (float progress) override;

    Factory factory;
    std::unique_ptr<FWUpdater> updater;
};

} // namespace djplay
