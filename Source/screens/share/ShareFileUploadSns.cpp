/*
 * Runs an upload of a recording to SoundCloud or Mixcloud, from sign-in through the progress
 * dialog to a closing alert or the kUploadDone notification. storeParentViewController must come
 * first, since doUpload reads the page, file, title and artwork it keeps. Without a token,
 * doAuthenticate starts a sign-in, and the login notification or browser redirect resumes the
 * upload. The transfer and the token exchange have threads of their own and hand results back
 * through the main queue, where the shared alive flag is checked before this object is touched.
 * signingIn marks a sign-in this flow asked for, and finished admits one upload at a time.
 */
#include "ShareFileUploadSns.h"

#include "ShareMainViewController.h"

#include "Source/Platform/App/UrlOpener.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NetworkReachability.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Url/UrlSession.h"
#include "Source/Platform/WebLogin/WebLogin.h"
#include "Source/recording/MixcloudApi.h"
#include "Source/screens/shell/Texts.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"

#include <juce_graphics/juce_graphics.h>

namespace share
{

using vqxfrm::RecordingUpload;

namespace
{
constexpr const char* kOAuthRedirect = "BrowseNotificationOAuthRedirect";
constexpr const char* kNetworkChange = "kNotifySCNetworkChange";
} // namespace

ShareFileUploadSns::Services ShareFileUploadSns::systemServices()
{
    Services s;
    s.reachability = &platform::NetworkReachability::system();
    s.webLogin = &platform::WebLogin::shared();
    s.soundCloudLoggedIn = [] { return streaming::YvqStreamingManager::sharedManager().isLoggedIn (0); };
    s.soundCloudLogIn = [] { streaming::YvqStreamingManager::sharedManager().login (0, 1, true); };
    s.soundCloud.accessToken = [] { return streaming::YvqStreamingManager::sharedManager().getAccessToken (0); };
    s.soundCloud.refreshToken = [] { return streaming::YvqStreamingManager::sharedManager().getRefreshToken (0); };
    s.soundCloud.clientId = [] { return streaming::YvqStreamingManager::sharedManager().getClientID (0); };
    s.soundCloud.clientSecret = [] { return streaming::YvqStreamingManager::sharedManager().getClientSecret (0); };
    // Called on the upload's worker: the credentials object guards itself,
    // and the main thread may be waiting for this worker.
    s.soundCloud.storeTokenReply = [] (const std::string& reply)
    { return streaming::YvqStreamingManager::sharedManager().storeTokenReply (0, juce::String::fromUTF8 (reply.c_str())); };
    s.conversionFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                             .getChildFile (".cache/VidizuroDorud/conv");
    // An absolute XDG_CACHE_HOME replaces the folder under the home directory: /tmp/c gives
    // /tmp/c/VidizuroDorud/conv. An unset or relative value leaves the default in place.
    if (const auto* cache = std::getenv ("XDG_CACHE_HOME"); cache != nullptr && juce::File::isAbsolutePath (cache))
        s.conversionFolder = juce::File (cache).getChildFile ("VidizuroDorud/conv");
    return s;
}

ShareFileUploadSns::ShareFileUploadSns (Services servicesIn) : services (std::move (servicesIn))
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (this, kOAuthRedirect, nullptr,
                        [this] (const platform::Notification& n) { onRedirect (n.userInfo["url"].toString()); });
    centre.addObserver (this, streaming::YvqStreamingManager::DidLogIn, nullptr,
                        [this] (const platform::Notification&)
                        {
                            // Only the sign-in this flow asked for leads to its upload.
                            if (signingIn == RecordingUpload::soundCloud && services.soundCloud.accessToken
                                && services.soundCloud.accessToken().isNotEmpty())
                            {
                                // Cleared before the upload starts, so a further login
                                // notification does not start another.
                                signingIn = -1;
                                uploadStartDialog (RecordingUpload::soundCloud);
                            }
                        });
    centre.addObserver (this, kNetworkChange, nullptr,
                        [this] (const platform::Notification&)
                        {
                            // Network changes matter only while an upload is running and the
                            // internet has really gone; other changes are ignored.
                            if (upload != nullptr && ! finished && services.reachability != nullptr
                                && ! services.reachability->isInternetReachable())
                            {
                                // Set before the cancel, so that onUploadEnded can tell a lost
                                // network from the user's own cancel and show the network alert.
                                networkLost = true;
                                upload->cancel();
                            }
                        });
}

// The order matters. Without observers no new work can arrive, and with alive false the closures
// still queued return without touching this object. The cancel asks a running transfer to stop,
// and the joins come last because both threads capture this and a joinable std::thread must not be
// destroyed.
ShareFileUploadSns::~ShareFileUploadSns()
{
    platform::NotificationCenter::defaultCenter().removeObserver (this);
    alive->store (false);
    if (upload != nullptr)
        upload->cancel();
    joinWorker();
    if (exchange.joinable())
        exchange.join();
}

void ShareFileUploadSns::joinWorker()
{
    if (worker.joinable())
        worker.join();
}

void ShareFileUploadSns::storeParentViewController (std::weak_ptr<ui::ViewController> page, const AudioID& recordingID,
                                                    const juce::File& file, const juce::String& title,
                                                    const ui::Image& artwork)
{
    shareEditView = std::move (page);
    audioID = recordingID;
    recording = file;
    uploadTitle = title;
    artWork = artwork;
}

// For either service, signed in means that a non-empty token is at hand; an unknown target is
// never authenticated.
bool ShareFileUploadSns::isAuthenticated (int target) const
{
    if (target == RecordingUpload::soundCloud)
        return services.soundCloud.accessToken && services.soundCloud.accessToken().isNotEmpty();
    if (target == RecordingUpload::mixcloud)
        return vqxfrm::MixcloudApi::readToken().isNotEmpty();
    return false;
}

// Starts a sign-in and returns without waiting for it. SoundCloud answers through the DidLogIn
// observer, Mixcloud through onRedirect. signingIn is set before the login call, so an answer that
// comes during that call is still recognised.
void ShareFileUploadSns::doAuthenticate (int target)
{
    if (target == RecordingUpload::soundCloud)
    {
        if (services.soundCloudLoggedIn && services.soundCloudLoggedIn())
        {
            if (isAuthenticated (target))
                uploadStartDialog (target);
            return;
        }
        signingIn = target;
        if (services.soundCloudLogIn)
            services.soundCloudLogIn();
    }
    else if (target == RecordingUpload::mixcloud && services.webLogin != nullptr)
    {
        signingIn = target;
        // The desktop browser stands in for the in-app browser.
        const auto state = services.webLogin->beginPage();
        services.webLogin->openPage (vqxfrm::MixcloudApi::loginUrl (state));
    }
}

void ShareFileUploadSns::onRedirect (const juce::String& url)
{
    // A redirect counts only while this flow waits for Mixcloud. A joinable exchange means that an
    // earlier token request has not been collected yet, and assigning over a joinable thread would
    // end the program.
    if (signingIn != RecordingUpload::mixcloud || services.webLogin == nullptr || exchange.joinable())
        return;
    auto request = vqxfrm::MixcloudApi::createOauthRequest (url, *services.webLogin);
    if (! request.has_value())
        return; // not Mixcloud's, or not the open page's state: nothing is exchanged
    signingIn = -1;
    exchange = std::thread ([this, request = *request, alive = alive]
    {
        const auto reply = platform::UrlSession::perform (request);
        // The body is parsed for a token only after a 2xx status; if the status or the storing
        // fails, no upload follows.
        const bool stored = reply.status >= 200 && reply.status < 300
                         && vqxfrm::MixcloudApi::storeToken (vqxfrm::MixcloudApi::getTokenFromJson (reply.body));
        platform::MainQueue::dispatchAsync ([this, stored, alive]
        {
            if (! alive->load())
                return;
            // The thread queues this closure as its last act, so the join is short. It also makes
            // exchange free for another sign-in, and it has to happen here because a thread cannot
            // join itself.
            exchange.join();
            if (stored)
                uploadStartDialog (RecordingUpload::mixcloud);
        });
    });
}

void ShareFileUploadSns::uploadStartDialog (int target)
{
    doUpload (target);
}

void ShareFileUploadSns::presentAlert (const juce::String& key, const juce::String& message)
{
    // With the page gone there is nothing to present on, so the alert is dropped and lastAlert_
    // keeps its earlier value.
    auto page = shareEditView.lock();
    if (page == nullptr)
        return;
    lastAlert_ = ui::AlertController::alert (shell::Texts::get (key), message);
    lastAlert_->addAction ({ shell::Texts::get ("CommonButtunOK"), ui::AlertController::ActionStyle::cancel, {} });
    page->present (lastAlert_, true);
}

// Checks that an upload may start, shows the dialog, then starts the worker. Every early return
// comes before any state is changed, so a refused call leaves a running upload and its dialog as
// they were.
void ShareFileUploadSns::doUpload (int target)
{
    if (! finished)
        return; // one upload at a time
    if (services.reachability != nullptr && ! services.reachability->isInternetReachable())
    {
        presentAlert ("Caution_UploadRecordingNetworkError", {});
        return;
    }
    auto page = shareEditView.lock();
    if (page == nullptr)
        return;
    // Assigning to worker below would end the program if it still held a joinable thread.
    joinWorker();
    isUploadCancel = false;
    networkLost = false;
    shownProgress = 0.0f;

    alert_ = ui::AlertController::alert ({}, "Uploading...\n\n");
    alert_->addAction ({ shell::Texts::get ("CommonButtunCancel"), ui::AlertController::ActionStyle::cancel, [this]
                         {
                             isUploadCancel = true;
                             // The dialog is on screen before upload is assigned, hence the null
                             // test. The cancel only asks: the outcome still arrives through
                             // onUploadEnded.
                             if (upload != nullptr)
                                 upload->cancel();
                         } });
    // The grey spinner of the platform's small style, 20 points square.
    activityIndicator_ = std::make_shared<ui::ActivityIndicator>();
    activityIndicator_->identifier = "UploadSpinner";
    activityIndicator_->colour = juce::Colours::grey;
    activityIndicator_->lineWidth = 2.0f;
    activityIndicator_->setFrame ({ 118.0, 45.0, 20.0, 20.0 });
    activityIndicator_->startAnimating();
    // The spinner and bar are laid over the alert's own view, at 45 and 75 points from its top,
    // below the message and its blank lines.
    alert_->view()->addSubview (activityIndicator_);
    progress_ = std::make_shared<ui::View> (ui::Rect (10.0, 75.0, 250.0, 2.0));
    progress_->identifier = "UploadProgress";
    progress_->setBackgroundColour (juce::Colour (93, 93, 93));
    progressFill = std::make_shared<ui::View> (ui::Rect (0.0, 0.0, 0.0, 2.0));
    progressFill->setBackgroundColour (juce::Colour (103, 92, 255));
    progress_->addSubview (progressFill);
    alert_->view()->addSubview (progress_);
    page->present (alert_, true);

    RecordingUpload::Job job;
    job.audioID = audioID;
    job.target = target;
    job.recording = recording;
    job.title = uploadTitle;
    // The artwork is encoded here, before the thread starts, so the worker receives plain bytes
    // and never touches a ui::Image.
    job.artworkPng = pngOf (artWork);
    job.conversionFolder = services.conversionFolder;
    // last belongs to the closure, hence mutable, and starts at -1 so that a first value of 0 gets
    // through. 0.503 and 0.509 both give step 50, so the second queues nothing.
    job.onProgress = [alive = alive, this, last = -1] (float value) mutable
    {
        // Hundredths: the screen changes only when the bar would.
        const int step = (int) (value * 100.0f);
        if (step == last)
            return;
        last = step;
        platform::MainQueue::dispatchAsync ([this, alive, value]
        {
            // Progress may still be queued when closeDialogThen has already dropped the bar, so
            // both the flow and the bar are checked.
            if (! alive->load() || progressFill == nullptr)
                return;
            shownProgress = value;
            // The full bar is the 250 points of progress_, so 0.5 gives a width of 125.
            progressFill->setWidth (250.0 * value);
        });
    };
    upload = std::make_shared<RecordingUpload> (job, services.soundCloud);
    finished = false;
    // The thread holds its own reference to the upload, so the object outlives run() whatever
    // happens to the member. run() blocks this thread, and only its result goes to the main queue.
    worker = std::thread ([this, work = upload, alive = alive]
    {
        const auto result = work->run();
        platform::MainQueue::dispatchAsync ([this, result, alive]
        {
            if (alive->load())
                onUploadEnded (result);
        });
    });
}

// Takes the progress dialog down and runs the follow-up once. A dialog that is still presented
// gets the follow-up as its dismissal callback, so that an alert does not compete with it;
// otherwise the follow-up runs at once.
void ShareFileUploadSns::closeDialogThen (std::function<void()> then)
{
    // Moving alert_ out first marks the dialog as closed, so a hiddenUploadingAlert() arriving
    // during the dismissal does nothing.
    auto dialog = std::move (alert_);
    progress_ = progressFill = nullptr;
    if (activityIndicator_ != nullptr)
    {
        activityIndicator_->stopAnimating();
        activityIndicator_->removeFromSuperview();
        activityIndicator_ = nullptr;
    }
    if (dialog != nullptr && dialog->presentingViewController() != nullptr)
        dialog->dismiss (true, std::move (then));
    else if (then)
        then();
}

void ShareFileUploadSns::onUploadEnded (const RecordingUpload::Result& result)
{
    // Reset for every outcome, so that another upload can start after a failure or a cancel too.
    finished = true;
    joinWorker();
    using Outcome = RecordingUpload::Outcome;
    switch (result.outcome)
    {
        case Outcome::cancelled:
            if (networkLost)
                closeDialogThen ([this] { presentAlert ("Caution_UploadRecordingNetworkError", {}); });
            else
                closeDialogThen ({});
            return;
        case Outcome::storageError:
            closeDialogThen ([this] { presentAlert ("Caution_UploadRecordingFullStorageError", {}); });
            return;
        case Outcome::transferError:
        case Outcome::serviceError:
            closeDialogThen ([this, message = result.message] { presentAlert ("Caution_UploadRecordingError", message); });
            return;
        case Outcome::done:
            break;
    }
    if (auto* menu = ShareMainViewController::existingInstance())
        menu->refreshView();
    // The closure captures the result and not this, so the notification does not depend on the
    // flow still existing when the dialog has gone.
    closeDialogThen ([result]
    {
        juce::NamedValueSet info;
        info.set ("updatedURL", result.updatedURL);
        info.set ("sns", result.target);
        info.set ("audioType", result.audioID.audioType);
        // Sent as a 64-bit value, which upload_done reads back in the same width, so a large id is
        // not cut short.
        info.set ("uniqueId", (juce::int64) result.audioID.uniqueId);
        platform::NotificationCenter::defaultCenter().post (kUploadDone, nullptr, info);
    });
}

void ShareFileUploadSns::hiddenUploadingAlert()
{
    // Without a progress dialog there is nothing to replace, so repeated calls show the storage
    // alert once at most for each dialog.
    if (alert_ == nullptr)
        return;
    closeDialogThen ([this] { presentAlert ("Caution_UploadRecordingFullStorageError", {}); });
}

// Gives the PNG bytes of the picture, or an empty string for a null image or a failed encoding.
std::string ShareFileUploadSns::pngOf (const ui::Image& image)
{
    if (image.isNull())
        return {};
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image.rasterize (1.0), out))
        return {};
    // The length is passed explicitly because PNG data contains zero bytes, at which a plain C
    // string would end.
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

} // namespace share
