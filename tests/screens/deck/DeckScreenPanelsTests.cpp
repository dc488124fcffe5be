// The deck screen's settings reactions (deck colours, jog pulse, waveform
// colour), the panels' sliders, closing every panel and the import of a
// file opened with the program, over a documents folder and library of the
// test's own; the decks' zoomed waveforms over the real bridge and engine
// (the offline output device). The screen is one per process, so every case
// has a process of its own.

#include "app/DjEngineIF.h"
#include "app/EngineTestRig.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_WaveZoom.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/BpmEditView.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/ControllerPagePanel.h"
#include "Source/screens/deck/DeckButton_DisplayMode.h"
#include "Source/screens/deck/HorizontalWaveView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"
#include "Source/screens/deck/layouts/JogbView.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/screens/shell/Texts.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/waveform/render/ImageMask.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using deck::CautionAlert;
using deck::JogMainViewController;

namespace
{
// A mono 16-bit WAV file of a 440 Hz sine, `seconds` long at 8 kHz.
juce::MemoryBlock sineWav (double seconds)
{
    const int rate = 8000;
    const auto frames = (juce::uint32) (seconds * rate);
    juce::MemoryOutputStream out;
    const auto word = [&] (juce::uint32 v) { out.writeInt ((int) v); };
    const auto half = [&] (juce::uint16 v) { out.writeShort ((short) v); };
    out.write ("RIFF", 4);
    word (36 + frames * 2);
    out.write ("WAVEfmt ", 8);
    word (16);
    half (1);
    half (1);
    word ((juce::uint32) rate);
    word ((juce::uint32) rate * 2);
    half (2);
    half (16);
    out.write ("data", 4);
    word (frames * 2);
    for (juce::uint32 i = 0; i < frames; ++i)
        half ((juce::uint16) (juce::int16) std::lround (8000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate)));
    return out.getMemoryBlock();
}

// Settings, documents and library in a folder of the test's own, the clock
// manual, the engine's load a stand-in that takes every load; the screen in
// a 1334 × 750 key window (its views built, the start-up restore run).
struct Fixture
{
    Fixture()
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        platform::DocumentsFolder::set (folder.get().getChildFile ("Documents").getFullPathName());
        platform::createAppDirectory (platform::appDirDatabase);
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
        PreferenceManager::sharedManager().resetToDefaults();
        CautionAlert::cautionAlertSlot().alert = nullptr;
        screen = JogMainViewController::sharedInstance();
        screen->engineLoad = [] (int, const AudioID&, const juce::String&, int) { return 0; };
        window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0));
        window->setRootViewController (screen);
        window->makeKey();
        window->layoutIfNeeded();
    }
    ~Fixture()
    {
        CautionAlert::cautionAlertSlot().alert = nullptr;
        screen->engineLoad = nullptr;
        screen->BrowseMain_ = nullptr;
        screen->browserAddShareData = nullptr;
        window->setRootViewController (nullptr);
        PreferenceManager::sharedManager().resetToDefaults();
        platform::DocumentsFolder::set ({});
        platform::UserDefaults::setStandardFile ({});
    }

    juce::File filesFolder() const { return juce::File (platform::DirectoryPath::directoryPath (platform::appDirFiles)); }
    // The message of the caution on screen, or "(none)".
    static juce::String caution()
    {
        auto alert = CautionAlert::cautionAlertSlot().alert;
        return alert != nullptr ? alert->message : juce::String ("(none)");
    }
    // Takes the caution on screen away (as its OK button does).
    static void clearCaution()
    {
        if (auto shown = std::exchange (CautionAlert::cautionAlertSlot().alert, nullptr))
            shown->dismiss (false);
    }
    static juce::StringArray imported() { return db::getFilePathsByAudioType (db::LBDBManager::sharedManager(), db::kAudioTypeImportedFile); }

    testkit::TemporaryFolder folder;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
};

void post (const char* name, juce::NamedValueSet info = {})
{
    platform::NotificationCenter::defaultCenter().post (name, nullptr, info);
}

// A controller-mode panel that records the sampler pages it is told of.
struct RecordingPanel : ui::View, deck::ControllerPagePanel
{
    void btnShiftDidPush (bool, int) override {}
    void btnTikoHotCueDidPush (bool, int) override {}
    void samplerUpdate (int deckNumber) override { decks.push_back (deckNumber); }
    std::vector<int> decks;
};
} // namespace

TEST (DeckScreenShare, ImportsByNameIntoFilesAndTheLibrary)
{
    Fixture f;
    // Cautions are shown while the browser exists.
    f.screen->BrowseMain_ = std::make_shared<ui::ViewController>();
    const auto sources = f.folder.get().getChildFile ("Shared");
    ASSERT_TRUE (sources.createDirectory());
    const auto wav = sineWav (0.5);
    const auto files = f.filesFolder();
    ASSERT_TRUE (files.createDirectory());
    const juce::String takenText = "already in Files";
    ASSERT_TRUE (files.getChildFile ("Taken.mp3").replaceWithText (takenText));

    const auto unsupported = shell::Texts::get ("CautionLoadUnsupportFile");
    const auto alreadyAdded = shell::Texts::get ("Caution_AleadyAddedFile");
    ASSERT_TRUE (unsupported.isNotEmpty());
    ASSERT_TRUE (alreadyAdded.isNotEmpty());
    struct Row
    {
        juce::String sourceName; // the file written in "Shared" ({}: none)
        juce::String url;        // {}: the source's path; "URL": its file URL
        juce::String caution;    // {}: none
        juce::String importedAs; // {}: nothing imported
    };
    const Row rows[] = {
        { "TRACK.WAV", {}, {}, "TRACK.WAV" },                       // the extension compared in lower case
        { "Mix One.wav", "URL", {}, "Mix One.wav" },                // a file URL, its escapes decoded
        { "~home.wav", {}, {}, "~home.wav" },                       // stays in Files, not in a home folder
        { "noextension", {}, unsupported, {} },
        { "notes.txt", {}, unsupported, {} },
        { "trailingdot.", {}, unsupported, {} },
        { "Taken.mp3", {}, alreadyAdded, {} },                      // both files left as they are
        { {}, "/nowhere/gone.m4a", {}, {} },                        // no such file: nothing, silently
        { {}, "https://example.com/a/track.mp3", {}, {} },          // not a local file: nothing
        { {}, "https://example.com/a/page", unsupported, {} },
    };
    int expectedRows = 0;
    for (const auto& row : rows)
    {
        Fixture::clearCaution();
        juce::File source;
        if (row.sourceName.isNotEmpty())
        {
            source = juce::File (sources.getFullPathName() + "/" + row.sourceName);
            ASSERT_TRUE (source.replaceWithData (wav.getData(), wav.getSize())) << row.sourceName;
        }
        const auto url = row.url == "URL" ? juce::URL (source).toString (false) : row.url.isEmpty() ? source.getFullPathName() : row.url;
        const auto before = files.findChildFiles (juce::File::findFiles, false).size();

        f.screen->addShareData (url);

        const auto context = "shared " + url;
        EXPECT_EQ (Fixture::caution(), row.caution.isEmpty() ? juce::String ("(none)") : row.caution) << context;
        if (source != juce::File())
        {
            juce::MemoryBlock kept;
            EXPECT_TRUE (source.loadFileAsData (kept)) << context; // the original stays
            EXPECT_EQ (kept, wav) << context;
        }
        if (row.importedAs.isEmpty())
        {
            EXPECT_EQ (files.findChildFiles (juce::File::findFiles, false).size(), before) << context;
            continue;
        }
        const juce::File target (files.getFullPathName() + "/" + row.importedAs);
        juce::MemoryBlock copied;
        EXPECT_TRUE (target.loadFileAsData (copied)) << context;
        EXPECT_EQ (copied, wav) << context;
        ++expectedRows;
        EXPECT_TRUE (Fixture::imported().contains (vqxfrm::normaliseTrackLocation (target.getFullPathName()))) << context;
    }
    EXPECT_EQ (files.getChildFile ("Taken.mp3").loadFileAsString(), takenText);
    EXPECT_EQ (Fixture::imported().size(), expectedRows);
    // Only the imports and the file that was there: no temporary left.
    EXPECT_EQ (files.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), expectedRows + 1);
}

TEST (DeckScreenShare, NamesThatWouldLeaveTheFolderAreRefused)
{
    const juce::File folder ("/data/Documents/Files");
    struct Row
    {
        juce::String name;
        bool importable;
        juce::String target; // {}: none
    };
    const Row rows[] = {
        { "song.mp3", true, "/data/Documents/Files/song.mp3" },
        { "~user.wav", true, "/data/Documents/Files/~user.wav" },
        { "..wav", true, "/data/Documents/Files/..wav" },
        { "..", false, {} },
        { ".", false, {} },
        { {}, false, {} },
        { "../up.wav", false, {} },
        { "a/b.wav", false, {} },
        { "a\\b.wav", false, {} },
        { "line\nbreak.wav", false, {} },
        { "song.MP4", true, "/data/Documents/Files/song.MP4" },
        { "song.ogg", false, "/data/Documents/Files/song.ogg" },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (JogMainViewController::isImportableName (row.name), row.importable) << row.name;
        const auto target = JogMainViewController::importTarget (folder, row.name);
        EXPECT_EQ (target.getFullPathName(), row.target) << row.name;
        if (target != juce::File())
        {
            EXPECT_EQ (target.getParentDirectory(), folder) << row.name;
        }
    }
    // A file URL's escaped separators do not reach the name.
    EXPECT_EQ (JogMainViewController::sharedFileName ("file:///music/a%2F..%2Fb.wav"), "b.wav");
    EXPECT_EQ (JogMainViewController::sharedFileName ("file:///music/My%20Song.flac"), "My Song.flac");
    EXPECT_EQ (JogMainViewController::sharedFileName ("/music/x.wav"), "x.wav");
}

TEST (DeckScreenShare, WithoutTheBrowserNoCautionIsShown)
{
    Fixture f;
    const auto source = f.folder.get().getChildFile ("readme");
    ASSERT_TRUE (source.replaceWithText ("text"));
    f.screen->addShareData (source.getFullPathName());
    EXPECT_EQ (Fixture::caution(), "(none)");
    EXPECT_EQ (f.screen->presentedViewController(), nullptr);
    EXPECT_TRUE (Fixture::imported().isEmpty());
}

TEST (DeckScreenShare, APresentedScreenIsDismissedBeforeTheImport)
{
    Fixture f;
    const auto wav = sineWav (0.25);
    const auto source = f.folder.get().getChildFile ("Opened.wav");
    ASSERT_TRUE (source.replaceWithData (wav.getData(), wav.getSize()));
    const juce::File target (f.filesFolder().getFullPathName() + "/Opened.wav");

    auto other = std::make_shared<ui::ViewController>();
    f.screen->present (other, false);
    ASSERT_EQ (f.screen->presentedViewController(), other.get());
    f.screen->shareData (juce::URL (source).toString (false));
    EXPECT_FALSE (target.exists()); // waits for the dismissal
    ui::Clock::shared().advance (1.0);
    EXPECT_EQ (f.screen->presentedViewController(), nullptr);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_TRUE (source.existsAsFile());
    EXPECT_EQ (Fixture::imported(), juce::StringArray { vqxfrm::normaliseTrackLocation (target.getFullPathName()) });

    // The browser presented: its own import, at once.
    juce::StringArray toBrowser;
    f.screen->BrowseMain_ = std::make_shared<ui::ViewController>();
    f.screen->browserAddShareData = [&] (const juce::String& url) { toBrowser.add (url); };
    f.screen->present (f.screen->BrowseMain_, false);
    f.screen->shareData ("/music/Next.mp3");
    EXPECT_EQ (toBrowser, juce::StringArray { "/music/Next.mp3" });
    EXPECT_EQ (f.screen->presentedViewController(), f.screen->BrowseMain_.get());
}

TEST (DeckScreenSettings, CoverArtModeColoursTheDecks)
{
    Fixture f;
    auto& s = *f.screen;
    ASSERT_NE (s.centrePanel(), nullptr);
    ASSERT_NE (s.jogWheels(), nullptr);
    const auto artworkRecord = [] (juce::Colour fill) {
        auto song = std::make_shared<db::BrowseSongInfo>();
        song->artworkImage = juce::Image (juce::Image::ARGB, 32, 32, true);
        song->artworkImage.clear (song->artworkImage.getBounds(), fill);
        return song;
    };
    s.SongInfo1_ = artworkRecord (juce::Colour (20, 200, 40));
    s.SongInfo2_ = artworkRecord (juce::Colour (240, 220, 10));
    const auto dominant1 = waveform::ImageMask::dominantColorExtraction (ui::Image (s.SongInfo1_->artworkImage, 1.0));
    const auto dominant2 = waveform::ImageMask::dominantColorExtraction (ui::Image (s.SongInfo2_->artworkImage, 1.0));
    ASSERT_TRUE (dominant1.has_value() && dominant2.has_value());
    ASSERT_NE (*dominant1, JogMainViewController::defaultDeck1Colour);
    ASSERT_NE (*dominant2, JogMainViewController::defaultDeck2Colour);

    const auto expectColours = [&] (juce::Colour deck1, juce::Colour deck2, const char* context) {
        auto* panel = s.centrePanel();
        auto* wheels = s.jogWheels();
        EXPECT_EQ (s.coverArtColor1_, deck1) << context;
        EXPECT_EQ (s.coverArtColor2_, deck2) << context;
        EXPECT_EQ (s.JogaView_->DeckNumberLabel_[0]->getTextColour(), deck1) << context;
        EXPECT_EQ (s.JogaView_->DeckNumberLabel_[1]->getTextColour(), deck2) << context;
        EXPECT_EQ (panel->CrossFaderColor1_, deck1) << context;
        EXPECT_EQ (panel->CrossFaderColor2_, deck2) << context;
        EXPECT_EQ (panel->CrossFaderChangeView2_->getBackgroundColour(), deck1) << context;
        EXPECT_EQ (panel->CrossFaderChangeView1_->getBackgroundColour(), deck2) << context;
        for (auto* rings : { &wheels->JogInnerRing_, &wheels->JogOuterRing_, &wheels->JogRingMarker_ })
        {
            EXPECT_EQ ((*rings)[0]->tintColour, std::optional<juce::Colour> (deck1)) << context;
            EXPECT_EQ ((*rings)[1]->tintColour, std::optional<juce::Colour> (deck2)) << context;
        }
    };
    auto& settings = PreferenceManager::sharedManager();
    ASSERT_TRUE (settings.setValue ("Cover Art", 1));
    post ("PreferenceNotificationCoverArtModeChanged");
    expectColours (*dominant1, *dominant2, "on");

    // Off: the fixed deck colours, though the artworks are still loaded.
    ASSERT_TRUE (settings.setValue ("Cover Art", 0));
    post ("PreferenceNotificationCoverArtModeChanged");
    expectColours (JogMainViewController::defaultDeck1Colour, JogMainViewController::defaultDeck2Colour, "off");

    // On again with no artwork on deck 2: that deck keeps its colour.
    s.SongInfo2_ = std::make_shared<db::BrowseSongInfo>();
    ASSERT_TRUE (settings.setValue ("Cover Art", 1));
    post ("PreferenceNotificationCoverArtModeChanged");
    expectColours (*dominant1, JogMainViewController::defaultDeck2Colour, "deck 2 without artwork");
}

TEST (DeckScreenSettings, WaveColourAndJogAnimationSettings)
{
    Fixture f;
    auto& s = *f.screen;
    std::vector<waveform::WaveZoomTwinView*> views;
    for (auto* view : { s.zoomWaves.JogZoomTwinView_.get(), s.zoomWaves.VerticalZoomTwinView_.get(), s.zoomWaves.VerticalTikoZoomTwinView_.get() })
        if (view != nullptr)
            views.push_back (view);
    ASSERT_NE (s.zoomWaves.HorizontalWaveView_, nullptr);
    views.push_back (s.zoomWaves.HorizontalWaveView_->ZoomTwinView_.get());
    views.push_back (s.zoomWaves.HorizontalWaveView_->TikoZoomTwinView_.get());

    auto& settings = PreferenceManager::sharedManager();
    for (const auto& [setting, mode] : { std::pair { 0, 1 }, std::pair { 1, 0 }, std::pair { 2, 2 }, std::pair { 0, 1 } })
    {
        ASSERT_TRUE (settings.setValue ("Wave Color", setting));
        post ("PreferenceNotificationWaveColorChanged");
        for (auto* view : views)
            EXPECT_EQ (view->getZoomColor(), mode) << "setting " << setting;
        EXPECT_EQ (JogMainViewController::zoomColorMode (setting), mode);
    }

    for (const bool on : { false, true, false })
    {
        ASSERT_TRUE (settings.setValue ("Jog Animation", on ? 1 : 0));
        post ("PreferenceNotificationJogAnimationChanged");
        EXPECT_EQ (s.isJogAnimation_, on);
    }
}

TEST (DeckScreenPanelSliders, TrimAndSamplerVolumesAreStored)
{
    Fixture f;
    auto& defaults = platform::UserDefaults::standard();
    struct Row
    {
        double value;
        int deck;
        float deck1, deck2;
    };
    const Row rows[] = { { 0.25, 1, 0.25f, 0.0f }, { -0.5, 2, 0.25f, -0.5f }, { 0.75, 7, 0.25f, 0.75f }, { 0.0, 1, 0.0f, 0.75f } };
    for (const auto& row : rows)
    {
        juce::NamedValueSet info;
        info.set ("value", row.value);
        info.set ("deck", row.deck);
        post ("TrimVolumeSlider", info);
        EXPECT_FLOAT_EQ (defaults.floatForKey ("DECK1_TRIMKNOB"), row.deck1) << row.deck;
        EXPECT_FLOAT_EQ (defaults.floatForKey ("DECK2_TRIMKNOB"), row.deck2) << row.deck;
    }
    juce::NamedValueSet info;
    info.set ("value", 0.6);
    post ("SamplerVolumeSlider", info);
    EXPECT_FLOAT_EQ (defaults.floatForKey ("DECK_SAMPLERVOLUME"), 0.6f);
    // Kept for the next start.
    defaults.reload();
    EXPECT_FLOAT_EQ (defaults.floatForKey ("DECK_SAMPLERVOLUME"), 0.6f);
    EXPECT_FLOAT_EQ (defaults.floatForKey ("DECK2_TRIMKNOB"), 0.75f);

    // The sampler page goes to the deck's controller-mode panel.
    auto panel1 = std::make_shared<RecordingPanel>(), panel2 = std::make_shared<RecordingPanel>();
    f.screen->JogWcView1_ = panel1;
    f.screen->JogWcView2_ = panel2;
    for (int deck : { 1, 2, 0, 1 })
        f.screen->samplerUpdate (deck);
    EXPECT_EQ (panel1->decks, (std::vector<int> { 1, 1 }));
    EXPECT_EQ (panel2->decks, (std::vector<int> { 2, 0 }));
    f.screen->JogWcView1_ = nullptr;
    f.screen->JogWcView2_ = nullptr;
}

TEST (DeckScreenPanels, CloseVariousPanelClosesEveryPanel)
{
    Fixture f;
    auto& s = *f.screen;
    s.DeckBtnDisplayMode->btnHorizontalWaveDidPush();
    ASSERT_EQ (s.DisplayMode_, 1u);
    auto& h = *s.zoomWaves.HorizontalWaveView_;
    s.HorizontalZoomWaveTime1_ = 9000;
    s.HorizontalZoomWaveTime2_ = 2250;
    // Deck 1: slicer on; deck 2: its wave-edit column open, its grid panel
    // open (it has beats), both side panels shown.
    s.SlicerOn1_ = true;
    h.btnWaveEditDidPush (*h.WaveEditBtn_[1]);
    ASSERT_FALSE (h.SlicerBtn_[1]->isHidden());
    s.setBeats2_ ({ (std::uint64_t) 1 | ((std::uint64_t) 12000 << 16) | ((std::uint64_t) 500 << 32) });
    s.zoomWaves.GridViewDisp[1] = true;
    s.BpmEditView1_->setHidden (false);
    s.BpmEditView2_->setHidden (false);

    s.closeVariousPanel();

    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ (s.HorizontalZoomWaveTime1_, 4500);
    EXPECT_EQ (s.HorizontalZoomWaveTime2_, 4500);
    EXPECT_EQ (defaults.integerForKey ("DECK1_HORAIZONTAL_WAVE"), 4500);
    EXPECT_EQ (defaults.integerForKey ("DECK2_HORAIZONTAL_WAVE"), 4500);
    EXPECT_TRUE (s.zoomWaves.isWaveEditPanelCloseFlag[0]);
    EXPECT_FALSE (s.zoomWaves.isWaveEditPanelCloseFlag[1]);
    EXPECT_TRUE (h.SlicerBtn_[1]->isHidden());
    EXPECT_FALSE (s.zoomWaves.WaveEditViewDisp[1]);
    EXPECT_FALSE (s.zoomWaves.GridViewDisp[1]);
    EXPECT_TRUE (s.BpmEditView1_->isHidden());
    EXPECT_TRUE (s.BpmEditView2_->isHidden());
    EXPECT_EQ (Fixture::caution(), "(none)");
}

// The decks' zoomed waveforms take the waveform colour (modes 0 and 1 only)
// and the horizontal span closing the panels resets.
TEST (DeckScreenPanelsLive, TheDecksZoomedWaveformsFollow)
{
    enginetest::EngineRig rig (256, true, true);
    testkit::TemporaryFolder folder;
    platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
    platform::DocumentsFolder::set (folder.get().getChildFile ("Documents").getFullPathName());
    ui::Clock::shared().setManual (true);
    ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
    auto facade = std::make_unique<djplay::DJSystemFunction> (*djengine::DjEngineIF::getInstance());
    auto screen = JogMainViewController::sharedInstance();
    screen->setDJSystemFunction_ (facade.get());
    auto window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0));
    window->setRootViewController (screen);
    window->makeKey();
    window->layoutIfNeeded();

    auto& settings = PreferenceManager::sharedManager();
    for (const auto& [setting, holderMode] : { std::pair { 1, 0 }, std::pair { 0, 1 }, std::pair { 2, 1 }, std::pair { 1, 0 } })
    {
        ASSERT_TRUE (settings.setValue ("Wave Color", setting));
        post ("PreferenceNotificationWaveColorChanged");
        for (int d = 0; d < 2; ++d)
            EXPECT_EQ (facade->getPlayer (d)->getWaveZoom()->getColorMode(), holderMode) << "setting " << setting << " deck " << d;
    }

    screen->DeckBtnDisplayMode->switchTo (1);
    for (int d = 0; d < 2; ++d)
    {
        ASSERT_TRUE (screen->zoomWaves.applyZoom (d, 9000));
        ASSERT_EQ (facade->getPlayer (d)->getWaveZoom()->getZoom(), 9000);
    }
    screen->closeVariousPanel();
    for (int d = 0; d < 2; ++d)
    {
        EXPECT_EQ (facade->getPlayer (d)->getZoomSetting(), 4500) << d;
        EXPECT_EQ (facade->getPlayer (d)->getWaveZoom()->getZoom(), 4500) << d;
    }

    window->setRootViewController (nullptr);
    screen->setDJSystemFunction_ (nullptr);
    facade.reset();
    settings.resetToDefaults();
    platform::DocumentsFolder::set ({});
    platform::UserDefaults::setStandardFile ({});
}
