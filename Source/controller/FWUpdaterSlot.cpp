/*
 * Holds at most one updater and turns its callbacks into notifications. obtain() creates it
 * through the factory and registers the slot as its listener; from then on post() sends out each
 * callback's value under kInfoKey, until release() or the destructor unregisters.
 */
#include "FWUpdaterSlot.h"

#include "ModelFWUpdater.h"
#include "Source/Platform/Foundation/NotificationCenter.h"

namespace djplay
{

namespace
{
void post (const char* name, const juce::var& info)
{
    juce::NamedValueSet userInfo;
    userInfo.set (FWUpdaterSlot::kInfoKey, info);
    platform::NotificationCenter::defaultCenter().post (name, nullptr, userInfo);
}
} // namespace

FWUpdaterSlot::FWUpdaterSlot (Factory factoryIn) : factory (std::move (factoryIn))
{
    if (! factory)
        factory = [] (const juce::String& modelName) -> std::unique_ptr<FWUpdater> {
            return ModelFWUpdater::forConnectedController (modelName);
        };
}

FWUpdaterSlot::~FWUpdaterSlot()
{
    if (updater != nullptr)
        updater->removeListener (this);
}

FWUpdater* FWUpdaterSlot::obtain (const juce::String& modelName)
{
    if (updater == nullptr)
    {
        // A null result is not remembered, so the next call asks the factory again. A held updater
        // is returned whatever modelName says, so release() has to come before a change of model.
        updater = factory (modelName);
        if (updater != nullptr)
            updater->addListener (this);
    }
    return updater.get();
}

void FWUpdaterSlot::release()
{
    if (updater == nullptr)
        return;
    // Cancelling while still registered lets a status reported from within cancel() reach post().
    updater->cancel();
    updater->removeListener (this);
    updater.reset();
}

void FWUpdaterSlot::fwVersion (int version, int)
{
    post (kVersionNotification, version);
}

void FWUpdaterSlot::fwUpdateStatus (int status)
{
    post (kStatusNotification, status);
}

void FWUpdaterSlot::fwUpdateProgress (float progress)
{
    post (kProgressNotification, progress);
}

} // namespace djplay
