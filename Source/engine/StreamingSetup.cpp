#include "StreamingSetup.h"

#include "Source/streaming/AuthRedirectHandler.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"
#include "Source/streaming/Beatport/BeatportService.h"
#include "Source/streaming/Beatport/BeatportSettings.h"
#include "Source/streaming/SoundCloud/SoundCloudSettings.h"
#include "Source/streaming/StreamingManager.h"
#include "Source/Platform/App/OpenUrlChannel.h"
#include "Source/Platform/App/OpenUrlRegistry.h"
#include "Source/Platform/App/UrlOpener.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/OperationQueue.h"
#include "Source/Platform/Foundation/SecretStore.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/WebLogin/WebLogin.h"
#include "Source/recording/MixcloudApi.h"
#include "Source/recording/SoundcloudApi.h"

using streaming::SoundCloudSettings;

StreamingSetup::StreamingSetup (std::function<void (const juce::String&)> urlSink,
                                std::function<void (const std::string&)> noticeSink)
{
    auto& defaults = platform::UserDefaults::standard();
    const auto settingsFile = platform::UserDefaults::standardFile();
    platform::UrlSession::setSettings (SoundCloudSettings::urlSettings (defaults));
    platform::UrlOpener::setCommand (SoundCloudSettings::browserCommandOf (defaults));
    secrets = std::make_unique<platform::SecretStore> (SoundCloudSettings::secretFolderFor (settingsFile));

    streaming::SoundCloudService::Setup setup;
    setup.config = SoundCloudSettings::config (defaults, secrets.get());
    setup.secrets = secrets.get();
    setup.login = &platform::WebLogin::shared();
    auto& registry = streaming::StreamingManager::getInstance();
    auto service = std::make_unique<streaming::SoundCloudService> (setup);
    auto* made = service.get();
    if (registry.installService (streaming::StreamingManager::soundCloudService, std::move (service)))
        soundCloud = made;

    // The uploads of recordings: SoundCloud's API address; Mixcloud's
    // configuration, with its client secret and token in the secret store
    // (a token an earlier version left in the settings file moves there).
    vqxfrm::SoundcloudApi::setup ({ setup.config.apiBaseUrl });
    vqxfrm::MixcloudApi::setup (vqxfrm::MixcloudApi::configFrom (defaults, secrets.get()), secrets.get());

    const auto beatportSetup = streaming::BeatportSettings::setup (defaults);
    auto beatportService = std::make_unique<streaming::BeatportService> (beatportSetup);
    auto* madeBeatport = beatportService.get();
    if (registry.installService (streaming::StreamingManager::beatportService, std::move (beatportService)))
        beatport = madeBeatport;

    // The screens' facade initialises the registry's services and hears
    // their events from now on.
    streaming::YvqStreamingManager::sharedManager();

    redirects = std::make_unique<streaming::AuthRedirectHandler> (platform::WebLogin::shared());
    if (soundCloud != nullptr)
        redirects->addService (soundCloud->getRedirectUri(), soundCloud);
    if (beatport != nullptr)
        redirects->addService (beatportSetup.redirectUri, beatport);
    auto* handler = redirects.get();
    registryHandle = platform::OpenUrlRegistry::shared().add ([handler] (const juce::String& url) { return handler->openURL (url); });

    platform::NotificationCenter::defaultCenter().addObserver (
        this, "BrowseNotificationOAuthRedirect", nullptr,
        [] (const platform::Notification& redirect) { openUrl (redirect.userInfo["url"].toString()); });
    channel = std::make_unique<platform::OpenUrlChannel> (openUrlSocket(), [sink = std::move (urlSink)] (const juce::String& url) {
        platform::MainQueue::dispatchAsync ([url, sink] { sink ? sink (url) : (void) openUrl (url); });
    });

    // The silent re-login of a stored log-in: a service that is not logged
    // in but keeps a log-in is logged in again without a page (log-in type 2).
    startUpLogIns = std::make_unique<platform::OperationQueue> ("Streaming start-up log-in");
    // One whose check got no usable answer says what failed.
    startUpLogIns->addOperation ([notices = std::move (noticeSink)] (const platform::Operation& operation) {
        using Facade = streaming::YvqStreamingManager;
        constexpr int silentLogIn = 2;
        auto& facade = Facade::sharedManager();
        for (const int id : { (int) Facade::soundCloud, (int) Facade::beatport })
        {
            if (operation.isCancelled() || facade.isLoggedIn (id) || ! facade.isProbablyLoggedIn (id))
                continue;
            facade.login (id, silentLogIn, false);
            auto* service = facade.getService (id);
            const auto failure = service != nullptr && ! service->isLoggedIn() ? service->getLogInCheckFailure() : juce::String();
            if (failure.isNotEmpty() && notices)
            {
                const auto line = (service->getServiceName() + ": the stored log-in could not be checked: " + failure).toStdString();
                platform::MainQueue::dispatchAsync ([notices, line] { notices (line); });
            }
        }
    });
}

StreamingSetup::~StreamingSetup()
{
    if (startUpLogIns != nullptr)
        startUpLogIns->cancelAllOperations();
    startUpLogIns.reset();
    channel.reset();
    platform::NotificationCenter::defaultCenter().removeObserver (this);
    platform::OpenUrlRegistry::shared().remove (registryHandle);
    redirects.reset();
    vqxfrm::MixcloudApi::setup ({}, nullptr); // the secret store goes with this object
    // The facade goes, then the services are shut down, before the download
    // side is deleted at shut-down and the framework checks for leaks.
    streaming::YvqStreamingManager::releaseSharedManager();
}

bool StreamingSetup::openUrl (const juce::String& url)
{
    return platform::OpenUrlRegistry::shared().dispatch (url);
}

juce::File StreamingSetup::openUrlSocket()
{
    return SoundCloudSettings::openUrlSocketFor (platform::UserDefaults::standardFile());
}
