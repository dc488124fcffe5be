#pragma once

#include "Source/Platform/UI/ActivityIndicator.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Image.h"
#include "Source/recording/RecordingUpload.h"

#include <memory>
#include <thread>

namespace platform
{
class NetworkReachability;
class WebLogin;
} // namespace platform

namespace share
{

// The upload of one recording from the share edit page: sign-in when
// needed (SoundCloud through the streaming side's log-in; Mixcloud through
// its log-in page in the desktop browser, whose redirect is exchanged for a
// token once, only with the page's state), then the uploading dialog with a
// progress bar (conversion fills the first half, the transfer the second)
// and Cancel, the work on a worker thread (vqxfrm::RecordingUpload), and at
// the end the storage, network or upload alert, or the notification
// "upload_done" with {"updatedURL", "sns", "audioType", "uniqueId"}: the
// identity is the uploaded recording's, whatever the menu shows by then.
//
// Threads: every operation on the main thread; the worker reports back
// through the main queue. Destroying the flow cancels its upload and waits
// for the worker.
class ShareFileUploadSns : public std::enable_shared_from_this<ShareFileUploadSns>
{
public:
    static constexpr const char* kUploadDone = "upload_done";

    // Where the flow reaches the rest of the system; tests give their own.
    struct Services
    {
        platform::NetworkReachability* reachability = nullptr;
        platform::WebLogin* webLogin = nullptr;
        vqxfrm::RecordingUpload::Credentials soundCloud;
        std::function<bool()> soundCloudLoggedIn;
        std::function<void()> soundCloudLogIn; // opens the streaming side's log-in window
        juce::File conversionFolder;
    };
    // The system's: the reachability query, the application's log-in page,
    // the streaming facade's SoundCloud credentials and the caches folder's
    // "VidizuroDorud/conv".
    static Services systemServices();

    explicit ShareFileUploadSns (Services services = systemServices());
    ~ShareFileUploadSns();

    void storeParentViewController (std::weak_ptr<ui::ViewController> page, const AudioID& recording,
                                    const juce::File& file, const juce::String& title, const ui::Image& artwork);
    bool isAuthenticated (int target) const;
    void doAuthenticate (int target);
    void uploadStartDialog (int target);
    // Starts the upload, or shows the network alert.
    void doUpload (int target);
    void hiddenUploadingAlert();

    // The dialog while an upload runs (null otherwise) and its bar's value.
    ui::AlertController* uploadingDialog() const { return alert_.get(); }
    float progressShown() const { return shownProgress; }
    // The dialog's spinner (null without a dialog).
    const ui::ActivityIndicator* activityIndicator() const { return activityIndicator_.get(); }
    // The alert last presented by the flow (network, storage, upload error).
    ui::AlertController* lastAlert() const { return lastAlert_.get(); }
    bool isUploading() const { return worker.joinable() && ! finished; }
    // Whether the running upload has sent its request.
    bool isTransferring() const { return isUploading() && upload->hasStartedTransfer(); }

    // The artwork's PNG bytes (empty for no artwork).
    static std::string pngOf (const ui::Image& image);

private:
    void onRedirect (const juce::String& url);
    void onUploadEnded (const vqxfrm::RecordingUpload::Result& result);
    void closeDialogThen (std::function<void()> then);
    void presentAlert (const juce::String& key, const juce::String& message);
    void joinWorker();

    const Services services;
    std::weak_ptr<ui::ViewController> shareEditView;
    AudioID audioID;
    juce::File recording;
    juce::String uploadTitle;
    ui::Image artWork;
    int signingIn = -1; // the target whose sign-in this flow started

    std::shared_ptr<ui::AlertController> alert_, lastAlert_;
    std::shared_ptr<ui::View> progress_, progressFill;
    std::shared_ptr<ui::ActivityIndicator> activityIndicator_;
    float shownProgress = 0.0f;
    bool isUploadCancel = false;
    bool networkLost = false; // the upload was cancelled for a lost network

    std::shared_ptr<vqxfrm::RecordingUpload> upload;
    std::thread worker;
    bool finished = true;
    std::thread exchange; // the Mixcloud code exchange
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};

} // namespace share
