// The share menu and the share edit page in a real window on an X display
// (Xvfb), pressed with xdotool: a recording never uploaded shows no link
// buttons; the edit page shows a 400 × 100 artwork letter-boxed in its
// square; Upload sends the body to a loopback HTTPS server standing in for
// Mixcloud, and back on the menu the link button shows. The screens are
// kept as goldens.

#include "tests/Platform/UI/WindowTestMain.h"

#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/NetworkReachability.h"
#include "Source/Platform/Foundation/SecretStore.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/WindowHost.h"
#include "Source/recording/MixcloudApi.h"
#include "Source/screens/share/ShareEditViewController.h"
#include "Source/screens/share/ShareLibrary.h"
#include "Source/screens/share/ShareMainViewController.h"
#include "support/LoopbackServer.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"
#include "support/ui/Snapshot.h"
#include "support/ui/ScreenDump.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr int kWidth = 667, kHeight = 375;

juce::Image dumpScreen (testkit::TemporaryFolder& folder, const juce::String& name)
{
    return testkit::dumpDisplay (folder, name, kWidth, kHeight);
}

// Whether a screen's view has arrived: in the window, at the left edge (a
// push slides it in), fully opaque with all that holds it (a presentation
// fades it in).
bool settled (const ui::View& view)
{
    if (view.window() == nullptr || view.getFrame().getX() != 0.0)
        return false;
    for (const auto* v = &view; v != nullptr; v = v->superview())
        if (v->getAlpha() != 1.0)
            return false;
    return true;
}

// A click of the real pointer on the middle of a view (the window lies at
// the desktop's origin).
void click (const ui::View& view)
{
    const auto p = view.convertPointTo (view.getBounds().getCentre(), nullptr);
    const auto result = testkit::runTool ("xdotool", { "mousemove", "--sync", juce::String ((int) p.x), juce::String ((int) p.y), "click", "1" }, 20000);
    EXPECT_EQ (result.exitCode, 0) << result.output;
}
} // namespace

TEST (ShareWindow, AnUploadFromTheEditPageShowsItsLinkOnTheMenu)
{
    if (! testkit::windowTestsHaveADisplay())
        GTEST_SKIP() << "No X display and no Xvfb (xvfb-run): scripts/setup installs xvfb; window tests skipped";

    testkit::TemporaryFolder folder;
    platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
    const auto documents = folder.file ("Documents");
    platform::DocumentsFolder::set (documents.getFullPathName());
    documents.getChildFile (".BrenmarDJ/DB").createDirectory();
    db::LBDBManager library (documents.getChildFile (".BrenmarDJ/DB"), db::LibraryNotifier::silentPoster());
    db::DatabaseIF facade (library);
    share::ShareLibrary::setDatabase (&facade);

    // A second of a stereo tone as the recording.
    const auto recording = documents.getChildFile ("Recording/Rec-2026-12-17.WAV");
    recording.getParentDirectory().createDirectory();
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (recording.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> tone (2, 44100);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                tone.setSample (c, i, 0.3f * std::sin (0.0627f * (float) (i * (c + 1))));
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }
    const AudioID id { (std::int32_t) db::kAudioTypeRecording,
                       (std::int64_t) db::registerFile (library, recording.getFullPathName(), {}, db::kAudioTypeRecording, 1.0), 1 };

    testkit::LoopbackServer server (testkit::LoopbackServer::Tls::matchingHost);
    server.replyJson ("/upload/", R"({"result":{"success":true,"key":"/dj/rec-2026-12-17/"}})");
    const auto savedUrl = platform::UrlSession::getSettings();
    auto url = savedUrl;
    url.caFile = server.caFile();
    url.connectTimeoutMs = 60000;
    platform::UrlSession::setSettings (url);
    platform::SecretStore secrets (folder.file ("defaults.secrets"));
    vqxfrm::MixcloudApi::Config mixcloud;
    mixcloud.webBaseUrl = mixcloud.apiBaseUrl = server.baseUrl();
    vqxfrm::MixcloudApi::setup (mixcloud, &secrets);
    vqxfrm::MixcloudApi::storeToken ("window-test-token");
    platform::FixedNetworkReachability reachability (true);
    share::ShareEditViewController::flowFactory = [&]
    {
        share::ShareFileUploadSns::Services services;
        services.reachability = &reachability;
        services.conversionFolder = folder.file ("cache/conv");
        return std::make_shared<share::ShareFileUploadSns> (services);
    };

    ui::Screen::resetForTests();
    ui::Screen::setMain ({ 0, 0, kWidth, kHeight }, 1.0);
    auto window = std::make_shared<ui::Window> (ui::Rect (0, 0, kWidth, kHeight));
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController (root);
    window->layoutIfNeeded();
    auto host = std::make_unique<ui::WindowHost> (window);
    host->showOnDesktop ({ 0, 0 });
    testkit::pumpMessages (800);

    // Never uploaded: no link buttons.
    auto menu = share::ShareMainViewController::openShareMenu (*root, id);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return settled (*menu->getView()); }, 60000));
    testkit::pumpMessages (300);
    EXPECT_TRUE (menu->mCShareButton->isHidden());
    EXPECT_TRUE (menu->sCShareButton->isHidden());
    const auto menuShot = dumpScreen (folder, "menu");
    EXPECT_TRUE (testkit::matchesGolden (menuShot, "share-menu"));

    click (*menu->mCUploadButton);
    auto nav = menu->navigationHolder.lock();
    ASSERT_NE (nav, nullptr);
    share::ShareEditViewController* page = nullptr;
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&]
    {
        page = dynamic_cast<share::ShareEditViewController*> (nav->topViewController());
        return page != nullptr && settled (*page->getView());
    }, 60000));
    juce::Image wide (juce::Image::ARGB, 400, 100, true);
    wide.clear (wide.getBounds(), juce::Colour (255, 120, 0));
    page->setArtWorkImage (ui::Image (wide, 1.0));
    testkit::pumpMessages (400);
    const auto pageShot = dumpScreen (folder, "page");
    EXPECT_TRUE (testkit::matchesGolden (pageShot, "share-edit-page"));
    // The artwork's square: orange in its middle band, black above and below.
    const auto art = page->artwrok->convertRectTo (page->artwrok->getBounds(), nullptr);
    const auto middle = pageShot.getPixelAt ((int) art.getCentreX(), (int) art.getCentreY());
    const auto top = pageShot.getPixelAt ((int) art.getCentreX(), (int) (art.getY() + art.getHeight() * 0.15));
    EXPECT_GT (middle.getRed(), 200);
    EXPECT_LT (top.getRed(), 30);

    click (*page->btn_upload);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return page->isDone(); }, 120000));
    testkit::pumpMessages (800);
    const auto sent = server.requestsTo ("/upload/");
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].param ("access_token"), "window-test-token");
    ASSERT_NE (sent[0].formPart ("mp3"), nullptr);
    EXPECT_EQ (sent[0].formPart ("mp3")->fileName, "Rec-2026-12-17.WAV");
    EXPECT_GT (sent[0].formPart ("mp3")->content.size(), 1000u);
    EXPECT_EQ (sent[0].formPart ("name")->content, "Rec-2026-12-17");
    EXPECT_EQ (share::ShareLibrary::uploadedAddress (id, 0), "/dj/rec-2026-12-17/");

    // Done leads back to the menu, which now offers the link.
    click (*page->btn_cancel);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return nav->topViewController() == menu.get() && settled (*menu->getView()); }, 60000));
    testkit::pumpMessages (300);
    EXPECT_FALSE (menu->mCShareButton->isHidden());
    EXPECT_TRUE (menu->sCShareButton->isHidden());
    EXPECT_TRUE (testkit::matchesGolden (dumpScreen (folder, "menu-uploaded"), "share-menu-uploaded"));

    root->dismiss (false);
    host.reset();
    share::ShareEditViewController::flowFactory = nullptr;
    vqxfrm::MixcloudApi::setup ({}, nullptr);
    platform::UrlSession::setSettings (savedUrl);
    share::ShareLibrary::setDatabase (nullptr);
    platform::DocumentsFolder::set ({});
    platform::UserDefaults::setStandardFile ({});
}
