#include "UpdateNavigator.h"

#include "DeviceManager.h"
#include "FWUpdaterSlot.h"
#include "FirmwareArchive.h"
#include "FirmwareImage.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"

#include <juce_events/juce_events.h>

namespace djplay
{

namespace
{
using Kind = FirmwareAlert::Kind;

juce::String localized (const char* key)
{
    return platform::LocalizedString::get (key);
}

bool isUpdatableModel (const juce::String& name)
{
    return name == "KZT-Tiko4" || name == "KZT-410";
}

juce::File defaultDownloadFolder()
{
    platform::createAppDirectory (platform::appDirDownloads);
    return juce::File (platform::DirectoryPath::directoryPath (platform::appDirDownloads));
}
} // namespace

UpdateNavigator::UpdateNavigator (FirmwareAlertPresenter& presenterIn, FWUpdaterSlot& slotIn, juce::File folder)
    : presenter (presenterIn), slot (slotIn), downloadFolder (folder == juce::File() ? defaultDownloadFolder() : folder)
{
    downloadFolder.createDirectory();
    auto& centre = platform::NotificationCenter::defaultCenter();
    const auto info = [] (const platform::Notification& n) { return n.userInfo[FWUpdaterSlot::kInfoKey]; };
    centre.addObserver (this, FWUpdaterSlot::kVersionNotification, nullptr,
                        [this, info] (const platform::Notification& n) { versionNotification ((int) info (n)); });
    centre.addObserver (this, FWUpdaterSlot::kProgressNotification, nullptr,
                        [this, info] (const platform::Notification& n) { progressNotification ((float) info (n)); });
    centre.addObserver (this, FWUpdaterSlot::kStatusNotification, nullptr,
                        [this, info] (const platform::Notification& n) { statusNotification ((int) info (n)); });
}

UpdateNavigator::~UpdateNavigator()
{
    *alive = false;
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

juce::String UpdateNavigator::getServer() const
{
    return serverOverride.isNotEmpty() ? serverOverride
                                       : platform::UserDefaults::standard().stringForKey (kServerSetting);
}

juce::String UpdateNavigator::progressText (float progress)
{
    return juce::String::formatted ("%0.2f %%", (double) (progress * 100.0f));
}

juce::String UpdateNavigator::text (const char* kzt410Key, const char* otherKey) const
{
    return localized (deviceName == "KZT-410" ? kzt410Key : otherKey);
}

void UpdateNavigator::begin (int type, const juce::String& name)
{
    parser.clear();
    deviceName = name;
    deviceVersion = 0;
    launchType = type;
    running = true;
    errorCode.reset();
    installingFromList = false;
}

void UpdateNavigator::launch (int type, const juce::String& name)
{
    begin (type, name);
    triggerFWUpdate();
}

void UpdateNavigator::launchWithImage (const juce::String& name, const juce::File& image)
{
    begin (manual, name);
    startInstall (image, FirmwareUpdateClient::identifierFor (name));
    // The installing alert from the start, so that the outcome is shown
    // even when no data unit goes out.
    if (! errorCode.has_value())
        progressNotification (0.0f);
}

void UpdateNavigator::triggerFWUpdate()
{
    const auto connected = DeviceManager::getInstance().getConnectedDeviceName();
    int result = -1;
    if (isUpdatableModel (connected))
        if (auto* updater = slot.obtain (connected))
            result = updater->requestVersion() ? 0 : -1;
    if (result < 0 && launchType == manual)
        showErrorMessage (result);
}

void UpdateNavigator::versionNotification (int version)
{
    deviceVersion = version;
    if (launchType == automatic && version < 1)
    {
        const auto message = text ("Caution_PreviousKZT410UpdateFailed", "CautionUpdateRetry1") + "\n"
                             + localized ("CautionUpdateRetry2") + "\n" + localized ("CautionUpdateRetry3");
        auto alert = makeAlert (Kind::updateGuide, localized ("SettingFirmwareUpdate"), message);
        addLater (*alert);
        alert->actions.push_back ({ localized ("VersionupTiko4InstallNow"), false, [this] { connectToServer(); } });
        presenter.showAlert (alert);
        return;
    }
    connectToServer();
}

void UpdateNavigator::connectToServer()
{
    std::shared_ptr<FirmwareAlert> verifying;
    if (launchType == manual)
    {
        verifying = makeAlert (Kind::verifying, {}, localized ("CautionVerifyingUpdate"));
        presenter.showAlert (verifying);
    }
    client = std::make_unique<FirmwareUpdateClient>();
    client->startListFetch (getServer(), [this, verifying] (FirmwareUpdateClient::ListResult result) {
        const auto next = [this, result = std::move (result)] { parseList (result); };
        if (verifying != nullptr && presenter.topAlert() == verifying)
            presenter.dismissTop (true, next);
        else
            next();
    });
}

void UpdateNavigator::parseList (const FirmwareUpdateClient::ListResult& result)
{
    // The client delivered from its own call: released once that returns.
    juce::MessageManager::callAsync ([done = std::shared_ptr<FirmwareUpdateClient> (std::move (client))] {});
    if (result.failed)
    {
        if (launchType == automatic)
            exitUpdate();
        else
            showErrorMessage (0);
        return;
    }
    if (! parser.parse (result.data))
    {
        showErrorMessage (1);
        return;
    }
    const int latest = parser.latestVersion (deviceName);
    if (latest < 0)
    {
        showErrorMessage (1);
        return;
    }
    if (latest > deviceVersion)
    {
        if (deviceVersion < 1)
        {
            showAgreement();
            return;
        }
        auto alert = makeAlert (Kind::updateAvailable, localized ("SettingFirmwareUpdate"),
                                text ("Caution_UpdateKZT410Available", "CautionVersionUpTiko4"));
        addLater (*alert);
        alert->actions.push_back ({ localized ("VersionupTiko4InstallNow"), false, [this] { showAgreement(); } });
        presenter.showAlert (alert);
        return;
    }
    if (launchType == automatic)
    {
        exitUpdate();
        return;
    }
    auto alert = makeAlert (Kind::upToDate, {}, text ("Caution_KZT410IsUpToDate", "CautionUpdateLatest"));
    addClose (*alert);
    presenter.showAlert (alert);
}

void UpdateNavigator::showAgreement()
{
    presenter.showAgreement ([this] { startDownload(); }, [this] { showCancelled(); });
}

void UpdateNavigator::startDownload()
{
    const auto url = parser.downloadUrl (deviceName);
    if (! FirmwareUpdateClient::isUsableAddress (url))
    {
        showErrorMessage ((int) FirmwareUpdateClient::Outcome::noUsableAddress);
        return;
    }
    auto downloading = makeAlert (Kind::downloading, {}, text ("Caution_DonotTurnOffKZT410WithDownloadingUpdate",
                                                               "Caution_DonotTurnOffKZTTiko4WithDownloadingUpdate"));
    presenter.showAlert (downloading);
    client = std::make_unique<FirmwareUpdateClient>();
    // The image identifier follows the controller connected now.
    client->startDownload (url, DeviceManager::getInstance().getConnectedDeviceName(), downloadFolder,
                           [this, downloading] (FirmwareUpdateClient::Download download) {
                               const auto next = [this, download = std::move (download)] { downloadDone (download); };
                               if (presenter.topAlert() == downloading)
                                   presenter.dismissTop (true, next);
                               else
                                   next();
                           });
}

void UpdateNavigator::downloadDone (const FirmwareUpdateClient::Download& download)
{
    juce::MessageManager::callAsync ([done = std::shared_ptr<FirmwareUpdateClient> (std::move (client))] {});
    if (download.outcome != FirmwareUpdateClient::Outcome::success)
    {
        showErrorMessage ((int) download.outcome);
        return;
    }
    installingFromList = true;
    startInstall (download.image, download.identifier);
}

void UpdateNavigator::startInstall (const juce::File& image, const juce::String& identifier)
{
    if (identifier.isEmpty() || ! image.getFullPathName().contains (identifier))
    {
        removeFirmwareUpdateFile();
        showErrorMessage (1003);
        return;
    }
    int result = -1;
    // An image other than the list's version would change the controller
    // to a version nobody offered, an older one included.
    bool listed = true;
    if (installingFromList)
    {
        juce::MemoryBlock bytes;
        const auto checked = image.loadFileAsData (bytes) ? FirmwareImage::check (bytes) : FirmwareImage::Check {};
        listed = checked.accepted && checked.version == parser.latestVersion (deviceName);
    }
    const auto connected = DeviceManager::getInstance().getConnectedDeviceName();
    if (listed && isUpdatableModel (connected))
        if (auto* updater = slot.obtain (connected))
            result = updater->startUpdate (image.getFullPathName()) ? 0 : -1;
    if (result < 0)
    {
        removeFirmwareUpdateFile();
        showErrorMessage (result);
    }
}

void UpdateNavigator::progressNotification (float progress)
{
    const auto message = progressText (progress);
    if (auto top = presenter.topAlert())
    {
        top->message = message;
        presenter.messageChanged (*top);
        return;
    }
    presenter.showAlert (makeAlert (Kind::installing,
                                    text ("Caution_DonotTurnOffKZT410WithUpdating", "Caution_DonotTurnOffKZTTiko4WithUpdating"),
                                    message));
}

void UpdateNavigator::statusNotification (int status)
{
    if (presenter.topAlert() != nullptr)
        presenter.dismissTop (true, [this, status] { completeFirmwareUpdate (status); });
    else
        exitUpdate();
    removeFirmwareUpdateFile();
}

void UpdateNavigator::completeFirmwareUpdate (int status)
{
    if (status < 0)
    {
        showErrorMessage (status);
        return;
    }
    auto alert = makeAlert (Kind::complete, {}, text ("Caution_UpdateKZT410Completed", "CautionCompleteUpdate"));
    addClose (*alert);
    presenter.showAlert (alert);
}

void UpdateNavigator::showErrorMessage (int code)
{
    errorCode = code;
    if (presenter.topAlert() != nullptr)
        presenter.dismissTop (false, {});
    juce::Timer::callAfterDelay (errorDelayMs, [this, code, flag = alive] {
        if (! *flag)
            return;
        std::shared_ptr<FirmwareAlert> alert;
        if (code < 0 || code >= 1000)
            alert = makeAlert (Kind::updateError,
                               localized ("CautionUpdateError").replace ("XX", juce::String (code)),
                               text ("Caution_UpdateFailureAndRebootKZT410", "CautionRebootTiko4"));
        else
            alert = makeAlert (Kind::networkError, localized ("CommonError"), localized ("CautionCheckSettingNetwork"));
        addClose (*alert);
        presenter.showAlert (alert);
    });
}

void UpdateNavigator::removeFirmwareUpdateFile()
{
    FirmwareArchive::emptyFolder (downloadFolder);
}

std::shared_ptr<FirmwareAlert> UpdateNavigator::makeAlert (Kind kind, const juce::String& title,
                                                           const juce::String& message)
{
    auto alert = std::make_shared<FirmwareAlert>();
    alert->kind = kind;
    alert->title = title;
    alert->message = message;
    return alert;
}

void UpdateNavigator::addLater (FirmwareAlert& alert)
{
    alert.actions.push_back ({ localized ("VersionupTiko4Later"), true, [this] { showCancelled(); } });
}

void UpdateNavigator::addClose (FirmwareAlert& alert)
{
    alert.actions.push_back ({ localized ("CommonButtunOK"), true, [this] { exitUpdate(); } });
}

void UpdateNavigator::showCancelled()
{
    auto alert = makeAlert (Kind::cancelled, {}, localized ("CautionUpdateLater"));
    addClose (*alert);
    presenter.showAlert (alert);
}

} // namespace djplay
