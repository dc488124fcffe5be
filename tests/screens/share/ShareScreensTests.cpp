// The sharing screens on a headless screen over a library of the test's
// own: the share menu, the share edit page with a whole upload to a
// loopback HTTPS server standing in for Mixcloud, and the SoundCloud
// sign-in screen.
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/NetworkReachability.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/SecretStore.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/WebLogin/WebLogin.h"
#include "Source/recording/MixcloudApi.h"
#include "Source/screens/share/ShareEditViewController.h"
#include "Source/screens/share/ShareLibrary.h"
#include "Source/screens/share/ShareMainViewController.h"
#include "Source/screens/share/SoundCloudLoginViewController.h"

#include "support/LoopbackServer.h"
#include "support/MessageThread.h"
#include "support/RecordingUrlOpener.h"
#include "support/TemporaryFolder.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using share::ShareEditViewController;
using share::ShareMainViewController;

// A documents folder with a library, two short recordings registered in it,
// the settings and secrets in the folder, and a loopback HTTPS server as
// Mixcloud.
class ShareScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::UserDefaults::setStandardFile (root.file ("settings.json"));
        platform::DocumentsFolder::set (documents.getFullPathName());
        const auto database = documents.getChildFile (".BrenmarDJ/DB");
        database.createDirectory();
        library = std::make_unique<db::LBDBManager> (database, db::LibraryNotifier::silentPoster());
        facade = std::make_unique<db::DatabaseIF> (*library);
        share::ShareLibrary::setDatabase (facade.get());
        first = record ("Rec-2026-12-17.WAV");
        second = record ("Rec-2026-12-18.WAV");

        auto url = platform::UrlSession::getSettings();
        url.caFile = server.caFile();
        url.connectTimeoutMs = 60000;
        platform::UrlSession::setSettings (url);
        vqxfrm::MixcloudApi::Config mixcloud;
        mixcloud.webBaseUrl = mixcloud.apiBaseUrl = server.baseUrl();
        mixcloud.clientId = "mcid";
        vqxfrm::MixcloudApi::setup (mixcloud, &secrets);

        ShareEditViewController::flowFactory = [this]
        {
            share::ShareFileUploadSns::Services services;
            services.reachability = &reachability;
            services.conversionFolder = root.file ("cache/conv");
            return std::make_shared<share::ShareFileUploadSns> (services);
        };
    }

    void TearDown() override
    {
        ShareEditViewController::flowFactory = nullptr;
        vqxfrm::MixcloudApi::setup ({}, nullptr);
        platform::UrlSession::setSettings (savedUrl);
        share::ShareLibrary::setDatabase (nullptr);
        platform::DocumentsFolder::set ({});
    }

    AudioID record (const juce::String& name)
    {
        const auto file = documents.getChildFile ("Recording/" + name);
        file.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> tone (2, 44100);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.3f * std::sin (0.06f * (float) i)), tone.setSample (1, i, 0.3f * std::sin (0.09f * (float) i));
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
        writer.reset();
        const auto id = db::registerFile (*library, file.getFullPathName(), {}, db::kAudioTypeRecording, 1.0);
        return { (std::int32_t) db::kAudioTypeRecording, (std::int64_t) id, 1 };
    }

    // The menu of `recording` presented on the screen, laid out.
    std::shared_ptr<ShareMainViewController> openMenu (const AudioID& recording)
    {
        auto menu = ShareMainViewController::openShareMenu (screen.root(), recording);
        screen.advance (0.5);
        screen.window().layoutIfNeeded();
        return menu;
    }

    // The upload page that the menu's upload button pushes.
    ShareEditViewController* pushUploadPage (const ShareMainViewController& menu, const juce::String& button)
    {
        screen.tap (button);
        screen.advance (0.5);
        return topPage (menu);
    }

    ShareEditViewController* topPage (const ShareMainViewController& menu)
    {
        auto nav = menu.navigationHolder.lock();
        return nav != nullptr ? dynamic_cast<ShareEditViewController*> (nav->topViewController()) : nullptr;
    }

    // The screen's landscape bounds are taken once per process: forgotten
    // first, so that this screen's size is the one the layout reads.
    struct ForgetScreen
    {
        ForgetScreen() { ui::Screen::resetForTests(); }
    } forgetScreen;
    testkit::TemporaryFolder root;
    juce::File documents = root.file ("Documents");
    testkit::HeadlessScreen screen { 667.0, 375.0 };
    testkit::LoopbackServer server { testkit::LoopbackServer::Tls::matchingHost };
    platform::SecretStore secrets { root.file ("settings.secrets") };
    platform::FixedNetworkReachability reachability { true };
    platform::UrlSettings savedUrl = platform::UrlSession::getSettings();
    std::unique_ptr<db::LBDBManager> library;
    std::unique_ptr<db::DatabaseIF> facade;
    AudioID first, second;
};

TEST_F (ShareScreens, TheMenuShowsLinksOnlyForStoredAddressesAndOpensTheirPages)
{
    testkit::RecordingUrlOpener opener;
    auto menu = openMenu (first);
    ASSERT_NE (screen.root().presentedViewController(), nullptr);
    EXPECT_TRUE (ShareMainViewController::isShareScreen (*screen.root().presentedViewController()));
    EXPECT_FALSE (ShareMainViewController::isShareScreen (*menu));
    EXPECT_EQ (ShareMainViewController::existingInstance(), menu.get());
    EXPECT_EQ (menu->recFileName(), "Rec-2026-12-17");

    // Never uploaded: no link buttons; the logo opens the upload page.
    EXPECT_TRUE (menu->mCShareButton->isHidden());
    EXPECT_TRUE (menu->sCShareButton->isHidden());
    EXPECT_EQ (menu->mCButton->getFrame(), ui::Rect (73.0, 107.0, 105.0, 40.0));
    EXPECT_EQ (menu->otherButton->getFrame(), ui::Rect (249.0, 260.0, 169.0, 40.0));
    auto* page = pushUploadPage (*menu, "ShareSoundCloudOpen");
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getView()->tag, 1);
    EXPECT_EQ (page->editor->getText(), "Rec-2026-12-17");
    page->closeThisView();
    screen.advance (0.5);
    EXPECT_EQ (topPage (*menu), nullptr);

    // Stored addresses: the links show, the logos open the pages.
    ASSERT_TRUE (share::ShareLibrary::storeUploadedAddress (first, 0, "/dj/first-mix/"));
    ASSERT_TRUE (share::ShareLibrary::storeUploadedAddress (first, 1, "https://soundcloud.example/dj/first"));
    menu->refreshView();
    EXPECT_FALSE (menu->mCShareButton->isHidden());
    EXPECT_FALSE (menu->sCShareButton->isHidden());
    const struct
    {
        const char* button;
        juce::String url;
    } opens[] = { { "ShareMixcloudOpen", server.baseUrl() + "/dj/first-mix/" },
                  { "ShareSoundCloudOpen", "https://soundcloud.example/dj/first" } };
    for (const auto& o : opens)
    {
        screen.tap (o.button);
        const auto record = opener.waitForRecord();
        ASSERT_EQ (record.size(), 2) << o.button;
        EXPECT_EQ (record[0], "2") << o.button; // the record file and the one URL
        EXPECT_EQ (record[1], o.url) << o.button;
    }
    EXPECT_FALSE (share::ShareLibrary::storeUploadedAddress ({ 5, 999999, 1 }, 0, "/x/"));

    screen.tap ("ShareMenuDone");
    screen.advance (0.5);
    EXPECT_EQ (screen.root().presentedViewController(), nullptr);
}

TEST_F (ShareScreens, TheEditPageKeepsItsTitleAndLetterBoxesItsArtwork)
{
    const struct
    {
        const char* typed;
        bool accepted;
    } typing[] = { { "a", true }, { "Mix 1", true }, { "a/b", false }, { ".", false }, { "x:y", false }, { "<", false },
                   { "\\", false }, { "\"", false }, { "a\\b\"c", true }, { "*", false }, { "|", false }, { "?", false } };
    for (const auto& t : typing)
        EXPECT_EQ (ShareEditViewController::acceptsReplacement (t.typed), t.accepted) << t.typed;

    auto menu = openMenu (first);
    auto* page = pushUploadPage (*menu, "ShareMixcloudUpload");
    ASSERT_NE (page, nullptr);
    EXPECT_FALSE (page->isDone());
    EXPECT_TRUE (page->btn_share->isHidden());
    EXPECT_EQ (page->title, "Upload to Mixcloud");
    // Typing goes through the rules; a cleared title comes back on return.
    page->editTitle();
    page->editor->insertText ("/");
    page->editor->insertText (" live");
    EXPECT_EQ (page->editor->getText(), "Rec-2026-12-17 live");
    page->editor->returnKey();
    EXPECT_EQ (page->preEditTitle, "Rec-2026-12-17 live");
    page->editTitle();
    page->editor->setText ({});
    page->editor->returnKey();
    EXPECT_EQ (page->editor->getText(), "Rec-2026-12-17 live");

    // A wide and a tall picture are letter-boxed on black, a square fills.
    const struct
    {
        int w, h;
        ui::Point red, black;
    } pictures[] = { { 400, 100, { 150, 150 }, { 150, 20 } }, { 100, 400, { 150, 150 }, { 20, 150 } }, { 50, 50, { 5, 5 }, { 295, 295 } } };
    for (const auto& p : pictures)
    {
        juce::Image picked (juce::Image::ARGB, p.w, p.h, true);
        picked.clear (picked.getBounds(), juce::Colours::red);
        page->setArtWorkImage (ui::Image (picked, 1.0));
        const auto boxed = page->artwrok->image->rasterize (1.0);
        ASSERT_EQ (boxed.getWidth(), 300);
        ASSERT_EQ (boxed.getHeight(), 300);
        EXPECT_EQ (boxed.getPixelAt ((int) p.red.x, (int) p.red.y).getRed(), 255) << p.w << "x" << p.h;
        const auto outside = boxed.getPixelAt ((int) p.black.x, (int) p.black.y);
        EXPECT_EQ (outside, p.w == p.h ? juce::Colours::red : juce::Colours::black) << p.w << "x" << p.h;
    }
}

TEST_F (ShareScreens, AnUploadStoresTheAddressOnTheRecordingItCarried)
{
    secrets.write (vqxfrm::MixcloudApi::kTokenSecretName, "mixcloud-token-1");
    server.replyJson ("/upload/", R"({"result":{"success":true,"key":"/dj/first-mix/"}})");
    auto menu = openMenu (first);
    auto* page = pushUploadPage (*menu, "ShareMixcloudUpload");
    ASSERT_NE (page, nullptr);
    screen.tap ("ShareUpload");
    screen.advance (0.5);
    ASSERT_NE (page->uploadFlow(), nullptr);
    ASSERT_NE (page->uploadFlow()->uploadingDialog(), nullptr);
    // The dialog's grey spinner turns in it, centred at (128, 55).
    const auto* spinner = page->uploadFlow()->activityIndicator();
    ASSERT_NE (spinner, nullptr);
    EXPECT_TRUE (spinner->isAnimating());
    EXPECT_EQ (spinner->getCenter(), ui::Point (128.0, 55.0));
    EXPECT_EQ (spinner->superview(), page->uploadFlow()->uploadingDialog()->getView());
    // The menu turns to another recording while the upload runs.
    menu->setAudioID (second);

    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! page->uploadFlow()->isUploading(); }, 60000));
    screen.advance (0.5);
    testkit::pumpMessages (1);
    EXPECT_TRUE (page->isDone());
    EXPECT_EQ (page->uploadFlow()->activityIndicator(), nullptr);
    EXPECT_EQ (page->uploadedUrl(), "/dj/first-mix/");
    EXPECT_FALSE (page->btn_share->isHidden());
    EXPECT_TRUE (page->btn_upload->isHidden());
    EXPECT_EQ (page->btn_cancel->currentTitle(), "Done");
    EXPECT_EQ (share::ShareLibrary::uploadedAddress (first, 0), "/dj/first-mix/");
    EXPECT_TRUE (share::ShareLibrary::uploadedAddress (second, 0).isEmpty());

    const auto requests = server.requestsTo ("/upload/");
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].formPart ("name")->content, "Rec-2026-12-17");
    EXPECT_EQ (requests[0].formPart ("mp3")->fileName, "Rec-2026-12-17.WAV");
    EXPECT_EQ (requests[0].formPart ("picture")->contentType, "image/png");

    menu->setAudioID (first);
    menu->refreshView();
    EXPECT_FALSE (menu->mCShareButton->isHidden());
}

TEST_F (ShareScreens, AMixcloudSignInExchangesTheCodeOnlyForThePagesStateThenUploads)
{
    testkit::RecordingUrlOpener opener;
    juce::int64 now = 0;
    platform::WebLogin login ([&now] { return now; });
    ShareEditViewController::flowFactory = [this, &login]
    {
        share::ShareFileUploadSns::Services services;
        services.reachability = &reachability;
        services.webLogin = &login;
        services.conversionFolder = root.file ("cache/conv");
        return std::make_shared<share::ShareFileUploadSns> (services);
    };
    server.replyJson ("/oauth/access_token", R"({"access_token":"fresh-mixcloud-token"})");
    server.replyJson ("/upload/", R"({"result":{"key":"/dj/signed-in/"}})");

    auto menu = openMenu (first);
    auto* page = pushUploadPage (*menu, "ShareMixcloudUpload");
    ASSERT_NE (page, nullptr);
    screen.tap ("ShareUpload");
    const auto opened = opener.waitForRecord();
    ASSERT_EQ (opened.size(), 2);
    const auto state = opened[1].fromFirstOccurrenceOf ("&state=", false, false);
    ASSERT_EQ (state.length(), 32);
    EXPECT_EQ (page->uploadFlow()->uploadingDialog(), nullptr);

    const auto redirect = [] (const juce::String& url)
    {
        juce::NamedValueSet info;
        info.set ("url", url);
        platform::NotificationCenter::defaultCenter().post ("BrowseNotificationOAuthRedirect", nullptr, info);
    };
    redirect ("wsyi-z5rgt9nj://mixcloud.com/?code=c1");
    redirect ("wsyi-z5rgt9nj://mixcloud.com/?code=c1&state=" + platform::WebLogin::makeState());
    redirect ("https://elsewhere.example/mixcloud?code=c1&state=" + state);
    testkit::pumpMessages (1);
    EXPECT_TRUE (server.requestsTo ("/oauth/access_token").empty());

    redirect ("wsyi-z5rgt9nj://mixcloud.com/?code=the-code&state=" + state);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return page->uploadFlow()->uploadingDialog() != nullptr; }, 60000));
    redirect ("wsyi-z5rgt9nj://mixcloud.com/?code=the-code&state=" + state);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! page->uploadFlow()->isUploading(); }, 60000));
    screen.advance (0.5);
    testkit::pumpMessages (1);
    ASSERT_EQ (server.requestsTo ("/oauth/access_token").size(), 1u);
    EXPECT_EQ (server.requestsTo ("/oauth/access_token")[0].param ("code"), "the-code");
    EXPECT_EQ (vqxfrm::MixcloudApi::readToken(), "fresh-mixcloud-token");
    ASSERT_EQ (server.requestsTo ("/upload/").size(), 1u);
    EXPECT_EQ (server.requestsTo ("/upload/")[0].param ("access_token"), "fresh-mixcloud-token");
    EXPECT_TRUE (page->isDone());
    EXPECT_EQ (share::ShareLibrary::uploadedAddress (first, 0), "/dj/signed-in/");
}

TEST_F (ShareScreens, CancelDuringTheTransferClosesTheDialogWithoutAnAlert)
{
    secrets.write (vqxfrm::MixcloudApi::kTokenSecretName, "mixcloud-token-1");
    server.stall ("/upload/");
    auto menu = openMenu (first);
    auto* page = pushUploadPage (*menu, "ShareMixcloudUpload");
    ASSERT_NE (page, nullptr);
    screen.tap ("ShareUpload");
    screen.advance (0.5);
    auto* flow = page->uploadFlow();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return flow->isTransferring() && ! server.requestsTo ("/upload/").empty(); }, 60000));

    auto* cancel = flow->uploadingDialog()->buttonFor ("Cancel");
    ASSERT_NE (cancel, nullptr);
    cancel->sendActions (ui::Control::touchUpInside);
    screen.advance (0.5); // the dialog closes, then its action runs
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! flow->isUploading(); }, 60000));
    screen.advance (0.5);
    EXPECT_EQ (flow->uploadingDialog(), nullptr);
    EXPECT_EQ (flow->lastAlert(), nullptr);
    EXPECT_FALSE (page->isDone());
    EXPECT_TRUE (share::ShareLibrary::uploadedAddress (first, 0).isEmpty());
}

TEST_F (ShareScreens, WithoutNetworkTheUploadShowsTheNetworkAlertAndSendsNothing)
{
    secrets.write (vqxfrm::MixcloudApi::kTokenSecretName, "mixcloud-token-1");
    reachability.setReachable (false);
    auto menu = openMenu (first);
    auto* page = pushUploadPage (*menu, "ShareMixcloudUpload");
    ASSERT_NE (page, nullptr);
    screen.tap ("ShareUpload");
    screen.advance (0.5);
    ASSERT_NE (page->uploadFlow()->lastAlert(), nullptr);
    EXPECT_EQ (page->uploadFlow()->lastAlert()->title, "Cannot reach the service. Check the network connection.");
    EXPECT_EQ (page->uploadFlow()->uploadingDialog(), nullptr);
    EXPECT_TRUE (server.requests().empty());
}

TEST_F (ShareScreens, TheSoundCloudSignInAsksForTheLogInOnlyOnceItHasGone)
{
    testkit::RecordingUrlOpener opener;
    int asked = 0;
    bool presentedWhenAsked = true;
    platform::NotificationCenter::defaultCenter().addObserver (this, share::SoundCloudLoginViewController::kLoginNotification, nullptr,
                                                               [&] (const platform::Notification&)
                                                               {
                                                                   ++asked;
                                                                   presentedWhenAsked = screen.root().presentedViewController() != nullptr;
                                                               });
    auto signIn = std::make_shared<share::SoundCloudLoginViewController>();
    screen.root().present (signIn, true);
    screen.advance (0.5);
    screen.window().layoutIfNeeded();
    EXPECT_EQ (signIn->loginButton->getFrame(), ui::Rect (316.0, 258.0, 267.0, 33.0));
    EXPECT_EQ (signIn->closeButton->getFrame(), ui::Rect (624.0, 5.0, 26.0, 22.0));

    screen.tap ("SoundCloudLearnMore");
    const auto record = opener.waitForRecord();
    ASSERT_EQ (record.size(), 2);
    EXPECT_EQ (record[1], share::SoundCloudLoginViewController::kLearnMoreUrl);

    screen.tap ("SoundCloudSignIn");
    EXPECT_EQ (asked, 0);
    screen.advance (0.5);
    EXPECT_EQ (asked, 1);
    EXPECT_FALSE (presentedWhenAsked);

    auto closed = std::make_shared<share::SoundCloudLoginViewController>();
    screen.root().present (closed, true);
    screen.advance (0.5);
    screen.tap ("SoundCloudLoginClose");
    screen.advance (0.5);
    EXPECT_EQ (screen.root().presentedViewController(), nullptr);
    EXPECT_EQ (asked, 1);
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

} // namespace
