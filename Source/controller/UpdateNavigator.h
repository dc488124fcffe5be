#pragma once

#include "FirmwareAlert.h"
#include "FirmwareUpdateClient.h"
#include "FirmwareUpdateList.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace djplay
{

class FWUpdaterSlot;

// The firmware update flow: launched with a launch type and the connected
// controller's model name, it asks the controller for its version (through
// the updater slot), checks the firmware server's update list, offers the
// update, shows the agreement, downloads and extracts the archive, hands the
// image to the updater, shows the progress and the outcome, and empties the
// download folder. It hears the updater only through the slot's three
// notifications, and talks to the user only through the presenter's alerts.
//
// Manual launches show every step; automatic ones end quietly when there is
// nothing to do (up to date, or the list could not be fetched).
//
// The firmware server ("https://host[:port]") is the stored setting
// kServerSetting, empty by default; an empty server fails the list fetch
// without a request.
//
// Error codes (the update error alert below 0 or from 1000 up, the network
// error alert from 0 to 999):
//   < 0    the transfer's failure status; -1 a refused version request or
//          transfer start, no supported controller, or an image whose
//          version is not the list's (no downgrade)
//   0      the list request failed (manual launch only)
//   1      the list is unreadable, or its version for the model is negative
//   1000.. the download's outcome (FirmwareUpdateClient::Outcome); 1003 the
//          image path lacks the model's identifier
//
// Threads: message thread only.
class UpdateNavigator
{
public:
    enum LaunchType
    {
        manual = 0,
        automatic = 1
    };

    static constexpr const char* kServerSetting = "firmware server";
    static constexpr int kErrorDelayMs = 1000;

    // The download folder is made when missing (".DL" of the documents
    // folder by default).
    UpdateNavigator (FirmwareAlertPresenter& presenter, FWUpdaterSlot& slot, juce::File downloadFolder = {});
    ~UpdateNavigator();

    // Starts a flow; a running one starts over.
    void launch (int launchType, const juce::String& deviceName);
    // A manual flow that installs a local image file at once, without the
    // version check and the list (djmidi's --image).
    void launchWithImage (const juce::String& deviceName, const juce::File& image);
    bool isRunning() const noexcept { return running; }
    void exitUpdate() { running = false; }

    // The server used in place of the stored setting (djmidi's --server);
    // empty: the setting.
    void setServerOverride (const juce::String& server) { serverOverride = server; }
    juce::String getServer() const;
    // Tests shorten the error display's pause.
    void setErrorDelayMs (int ms) noexcept { errorDelayMs = ms; }

    // The error code the last flow showed, if it showed one.
    std::optional<int> getErrorCode() const noexcept { return errorCode; }

    // "50.00 %" for 0.5.
    static juce::String progressText (float progress);

private:
    // A new flow's state.
    void begin (int launchType, const juce::String& deviceName);
    void triggerFWUpdate();
    void connectToServer();
    void parseList (const FirmwareUpdateClient::ListResult& result);
    void showAgreement();
    void startDownload();
    void downloadDone (const FirmwareUpdateClient::Download& download);
    void startInstall (const juce::File& image, const juce::String& identifier);
    void completeFirmwareUpdate (int status);
    void showErrorMessage (int code);
    void removeFirmwareUpdateFile();

    void versionNotification (int version);
    void progressNotification (float progress);
    void statusNotification (int status);

    // The first key for the KZT-410, the second otherwise.
    juce::String text (const char* kzt410Key, const char* otherKey) const;
    std::shared_ptr<FirmwareAlert> makeAlert (FirmwareAlert::Kind kind, const juce::String& title,
                                              const juce::String& message);
    void addLater (FirmwareAlert& alert);
    void addClose (FirmwareAlert& alert);
    void showCancelled();

    FirmwareAlertPresenter& presenter;
    FWUpdaterSlot& slot;
    const juce::File downloadFolder;
    FirmwareUpdateList parser;
    std::unique_ptr<FirmwareUpdateClient> client;
    juce::String deviceName, serverOverride;
    int deviceVersion = 0;
    int launchType = automatic;
    bool running = false;
    int errorDelayMs = kErrorDelayMs;
    std::optional<int> errorCode;
    bool installingFromList = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace djplay
