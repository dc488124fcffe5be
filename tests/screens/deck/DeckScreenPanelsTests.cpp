// The deck screen's settings reactions (deck colours, jog pulse, waveform
// colour), the panels' sliders, closing every panel and the import of a
// file opened with the program, over a documents folder and library of the
// test's own; the decks' zoomed waveforms over the real bridge and engine
// (the offline output device). The screen is one per process, so every case
// has a process of its own.

#include "Source/engine/DjEngineIF.h"
#include "app/EngineTestRig.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_EqControlComp.h"
#include "Source/DJSystemFunction/UI/djplay_MixerControlComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/DJSystemFunction/UI/djplay_UiSampler.h"
#include "Source/DJSystemFunction/UI/djplay_WaveZoom.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/screens/deck/BpmEditView.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/ControllerPagePanel.h"
#include "Source/screens/deck/DeckButton_DisplayMode.h"
#include "Source/screens/deck/HorizontalWaveView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"
#include "Source/screens/deck/PerformanceEQView.h"
#include "Source/screens/deck/PerformanceHeaderView.h"
#include "Source/screens/deck/PerformanceHotCueView.h"
#include "Source/screens/deck/PerformancePlateView.h"
#include "Source/screens/deck/PerformanceLoopView.h"
#include "Source/screens/deck/PerformanceFxPadView.h"
#include "Source/screens/deck/PerformanceFxXyView.h"
#include "Source/screens/deck/PerformanceLevelBar.h"
#include "Source/screens/deck/PerformanceSamplerView.h"
#include "Source/screens/deck/PerformanceTikoView.h"
#include "Source/screens/deck/layouts/JogbView.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/Texts.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/waveform/render/ImageMask.h"

#include "support/TemporaryFolder.h"
#include "screens/deck/DeckScreenLiveSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using deck::CautionAlert;
using deck::JogMainViewController;

namespace
{
// A mono 16-bit WAV file of a 440 Hz sine, `seconds` long at 8 kHz.
juce::MemoryBlock sineWav (double seconds)
{
    // For 0.5 s the cast gives 4000 frames and so 8000 bytes of samples. A fraction of a frame is
    // cut off, and the size fields below follow the cut count, so header and data agree.
    const int rate = 8000;
    const auto frames = (juce::uint32) (seconds * rate);
    juce::MemoryOutputStream out;
    // JUCE output streams write integers low byte first, which is the order a RIFF file needs. The
    // two helpers keep the field widths apart: four bytes for `word`, two for `half`.
    const auto word = [&] (juce::uint32 v) { out.writeInt ((int) v); };
    const auto half = [&] (juce::uint16 v) { out.writeShort ((short) v); };
    out.write ("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk with
    // its header, 8 of the data chunk's header and the samples. With 4000 frames that is 36 + 8000
    // = 8036.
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
    // The amplitude of 8000 stays well inside the 16-bit range of 32767, so no sample clips. A
    // negative sample goes through int16 first and keeps its two's-complement bits when it is
    // passed on as unsigned.
    for (juce::uint32 i = 0; i < frames; ++i)
        half ((juce::uint16) (juce::int16) std::lround (8000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate)));
    return out.getMemoryBlock();
}

// Settings, documents and library in a folder of the test's own, the clock
// manual, the engine's load a stand-in that takes every load; the screen in
// a 1334 × 750 key window (its views built, the start-up restore run).
struct Fixture
{
    // The order matters. The settings file and documents folder are redirected before the settings
    // are reset and the screen is fetched, so that neither works on the user's own data. The
    // screen's hook for loading is set before the window lays it out, because the start-up restore
    // runs then.
    Fixture()
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        platform::DocumentsFolder::set (folder.get().getChildFile ("Documents").getFullPathName());
        platform::createAppDirectory (platform::appDirDatabase);
        // With a manual clock, time passes only when a case calls advance(). That lets a case look
        // at the state between the start of a dismissal and its end.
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
    // The screen is shared by the whole process and can outlive the fixture, so what a case hung
    // on it is taken off here, including a hook that captured the case's locals by reference. The
    // settings are reset while the standard file is still the test's own, and the path is put back
    // last.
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
        // The slot is emptied before the alert is dismissed, so whatever the dismissal runs finds
        // no caution on record. With an empty slot nothing happens, which lets the share cases
        // call this before a first caution.
        if (auto shown = std::exchange (CautionAlert::cautionAlertSlot().alert, nullptr))
            shown->dismiss (false);
    }
    static juce::StringArray imported() { return db::getFilePathsByAudioType (db::LBDBManager::sharedManager(), db::kAudioTypeImportedFile); }

    // Declared first and therefore destroyed last, after the window and the fixture's hold on the
    // screen have gone.
    testkit::TemporaryFolder folder;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
};

// The cases read the outcome on the next line, so they depend on the observers having run before
// post() returns. The sender is null, so an observer that filtered by sender would not be reached
// this way.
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
    // The deck numbers in the order they arrived, repeats included, so a case can check both the
    // routing and the number that was passed on.
    std::vector<int> decks;
};
// The real engine (the offline output device) and bridge, settings and
// documents in a folder of the test's own, the screen on the bridge in a
// 1334 × 750 key window. `stored` writes settings before the screen is laid
// out (its panels are built then).
struct LiveFixture
{
    explicit LiveFixture (const std::function<void (platform::UserDefaults&)>& stored = {})
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        if (stored)
            stored (platform::UserDefaults::standard());
        platform::DocumentsFolder::set (folder.get().getChildFile ("Documents").getFullPathName());
        // The facade, screen and window are still null here. This call has to fill them, since the
        // next line already dereferences the window.
        decktest::showLiveScreen (facade, screen, window);
        window->layoutIfNeeded();
    }
    // The screen lets go of the bridge before the bridge is destroyed; otherwise the shared screen
    // would be left with a pointer to a dead object. The settings are reset before the standard
    // file is put back, so the reset lands in the test's folder.
    ~LiveFixture()
    {
        window->setRootViewController (nullptr);
        screen->setDJSystemFunction_ (nullptr);
        facade.reset();
        PreferenceManager::sharedManager().resetToDefaults();
        platform::DocumentsFolder::set ({});
        platform::UserDefaults::setStandardFile ({});
    }

    // Declared before the facade, so the engine exists before the bridge is made on it and is
    // taken down after it.
    enginetest::EngineRig rig { 256, true, true };
    testkit::TemporaryFolder folder;
    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
};
} // namespace

// One table drives the import. Each row writes its source file if it names one, hands over a path
// or URL, and then checks four things: the caution shown, the untouched source, the contents of
// the Files folder and the library entry.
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
    // This file holds text and not WAV data, so an import that overwrote it would show up in the
    // comparison after the loop.
    ASSERT_TRUE (files.getChildFile ("Taken.mp3").replaceWithText (takenText));

    const auto unsupported = shell::Texts::get ("CautionLoadUnsupportFile");
    const auto alreadyAdded = shell::Texts::get ("Caution_AleadyAddedFile");
    // An empty caution in the table stands for none, so a missing text would turn the refusal rows
    // into rows that expect no caution. These checks stop the case before that can happen.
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
    // Counts the rows that import. It ends at 3: TRACK.WAV, Mix One.wav and ~home.wav.
    int expectedRows = 0;
    for (const auto& row : rows)
    {
        Fixture::clearCaution();
        juce::File source;
        if (row.sourceName.isNotEmpty())
        {
            // The path is joined as text because getChildFile() takes a name that starts with a
            // tilde for an absolute path on systems with such home folders, and "~home.wav" would
            // then land outside this folder. The target below is joined in the same way.
            source = juce::File (sources.getFullPathName() + "/" + row.sourceName);
            // All sources get the same WAV bytes, "notes.txt" included. A refusal therefore cannot
            // be put down to unreadable audio; it has to come from the name or from a file already
            // in place.
            ASSERT_TRUE (source.replaceWithData (wav.getData(), wav.getSize())) << row.sourceName;
        }
        // Three forms of input are covered. "URL" turns the source into a file URL, so the space
        // in "Mix One.wav" is escaped; an empty entry passes the plain path; anything else is
        // handed over as written, which suits the rows without a source file.
        const auto url = row.url == "URL" ? juce::URL (source).toString (false) : row.url.isEmpty() ? source.getFullPathName() : row.url;
        const auto before = files.findChildFiles (juce::File::findFiles, false).size();

        f.screen->addShareData (url);

        const auto context = "shared " + url;
        // The slot was cleared at the top of the loop, so a caution found here was raised by this
        // row and is not left over from the one before.
        EXPECT_EQ (Fixture::caution(), row.caution.isEmpty() ? juce::String ("(none)") : row.caution) << context;
        if (source != juce::File())
        {
            // The import has to copy and not move: the file that was opened belongs to another
            // place and must keep its bytes whether it was accepted or refused.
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
        // The library is searched with the normalised form of the path, since the raw path may be
        // spelled differently from the location on record.
        EXPECT_TRUE (Fixture::imported().contains (vqxfrm::normaliseTrackLocation (target.getFullPathName()))) << context;
    }
    EXPECT_EQ (files.getChildFile ("Taken.mp3").loadFileAsString(), takenText);
    // The exact count catches what the per-row checks cannot: a second entry for one import, or an
    // entry for a file that was refused.
    EXPECT_EQ (Fixture::imported().size(), expectedRows);
    // Only the imports and the file that was there: no temporary left.
    EXPECT_EQ (files.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), expectedRows + 1);
}

// These are static functions that work on text, so the case needs no fixture and the folder does
// not have to exist.
TEST (DeckScreenShare, NamesThatWouldLeaveTheFolderAreRefused)
{
    const juce::File folder ("/data/Documents/Files");
    struct Row
    {
        juce::String name;
        bool importable;
        juce::String target; // {}: none
    };
    // The two functions answer different questions. "song.ogg" has a target because the name stays
    // in the folder, yet it is not importable because of its extension. "..wav" is an ordinary
    // file name, unlike "..", and a backslash is refused as a separator just like a slash.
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
            // The parent is compared as well as the path, so that a name which climbed out of the
            // folder or opened a subfolder could not pass unnoticed.
            EXPECT_EQ (target.getParentDirectory(), folder) << row.name;
        }
    }
    // A file URL's escaped separators do not reach the name.
    EXPECT_EQ (JogMainViewController::sharedFileName ("file:///music/a%2F..%2Fb.wav"), "b.wav");
    // Both a file URL and a plain path are cut to the last part of the path. The escapes of a URL
    // are decoded first: "a%2F..%2Fb.wav" becomes "a/../b.wav", of which "b.wav" is left.
    EXPECT_EQ (JogMainViewController::sharedFileName ("file:///music/My%20Song.flac"), "My Song.flac");
    EXPECT_EQ (JogMainViewController::sharedFileName ("/music/x.wav"), "x.wav");
}

TEST (DeckScreenShare, WithoutTheBrowserNoCautionIsShown)
{
    // The fixture leaves BrowseMain_ null, and that is the condition under test. The file has no
    // extension, so the import is refused, and the refusal must stay silent. The next case hands
    // over the same kind of file with a browser in place and does get a caution.
    Fixture f;
    const auto source = f.folder.get().getChildFile ("readme");
    ASSERT_TRUE (source.replaceWithText ("text"));
    f.screen->addShareData (source.getFullPathName());
    EXPECT_EQ (Fixture::caution(), "(none)");
    EXPECT_EQ (f.screen->presentedViewController(), nullptr);
    EXPECT_TRUE (Fixture::imported().isEmpty());
}

TEST (DeckScreenShare, WithTheBrowserTheImportsCautionsAreShown)
{
    Fixture f;
    f.screen->BrowseMain_ = std::make_shared<ui::ViewController>();
    const auto source = f.folder.get().getChildFile ("readme");
    ASSERT_TRUE (source.replaceWithText ("text"));
    f.screen->addShareData (source.getFullPathName());
    // 1011 is the caution for a name that cannot be imported, 1021 below the one for a name
    // already taken in the Files folder.
    EXPECT_EQ (Fixture::caution(), CautionAlert::textOf (1011).message);
    Fixture::clearCaution();

    // A file already in the folder.
    const auto wav = sineWav (0.25);
    const auto song = f.folder.get().getChildFile ("Twice.wav");
    ASSERT_TRUE (song.replaceWithData (wav.getData(), wav.getSize()));
    f.screen->addShareData (song.getFullPathName());
    EXPECT_EQ (Fixture::caution(), "(none)");
    // The same file again: its first import now occupies the target name. The call must end in a
    // caution and leave the library at one entry.
    f.screen->addShareData (song.getFullPathName());
    EXPECT_EQ (Fixture::caution(), CautionAlert::textOf (1021).message);
    EXPECT_EQ (Fixture::imported().size(), 1);
}

TEST (DeckScreenShare, APresentedScreenIsDismissedBeforeTheImport)
{
    Fixture f;
    const auto wav = sineWav (0.25);
    const auto source = f.folder.get().getChildFile ("Opened.wav");
    ASSERT_TRUE (source.replaceWithData (wav.getData(), wav.getSize()));
    // The target path is worked out up front, so that its absence can be checked while the other
    // screen is still being dismissed.
    const juce::File target (f.filesFolder().getFullPathName() + "/Opened.wav");

    auto other = std::make_shared<ui::ViewController>();
    f.screen->present (other, false);
    ASSERT_EQ (f.screen->presentedViewController(), other.get());
    // shareData() looks at what is presented before it imports, whereas addShareData() in the
    // cases above imports directly. With another screen up, the import hangs on the end of its
    // dismissal.
    f.screen->shareData (juce::URL (source).toString (false));
    EXPECT_FALSE (target.exists()); // waits for the dismissal
    // Moving the manual clock on by a second lets the dismissal finish and runs the import that
    // was waiting for it.
    ui::Clock::shared().advance (1.0);
    EXPECT_EQ (f.screen->presentedViewController(), nullptr);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_TRUE (source.existsAsFile());
    EXPECT_EQ (Fixture::imported(), juce::StringArray { vqxfrm::normaliseTrackLocation (target.getFullPathName()) });

    // The browser presented: its own import, at once.
    juce::StringArray toBrowser;
    f.screen->BrowseMain_ = std::make_shared<ui::ViewController>();
    // With the browser on screen the URL goes to this hook and the browser stays presented. The
    // path does not have to exist, as the hook only records it.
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
    // Makes a song record whose artwork is one flat colour, so the picture has a single candidate
    // for its dominant colour.
    const auto artworkRecord = [] (juce::Colour fill) {
        auto song = std::make_shared<db::BrowseSongInfo>();
        song->artworkImage = juce::Image (juce::Image::ARGB, 32, 32, true);
        song->artworkImage.clear (song->artworkImage.getBounds(), fill);
        return song;
    };
    s.SongInfo1_ = artworkRecord (juce::Colour (20, 200, 40));
    s.SongInfo2_ = artworkRecord (juce::Colour (240, 220, 10));
    // The expected colours are taken from the extraction itself and not assumed to equal the
    // fills, so the case does not depend on how the extraction rounds or groups colours.
    const auto dominant1 = waveform::ImageMask::dominantColorExtraction (ui::Image (s.SongInfo1_->artworkImage, 1.0));
    const auto dominant2 = waveform::ImageMask::dominantColorExtraction (ui::Image (s.SongInfo2_->artworkImage, 1.0));
    ASSERT_TRUE (dominant1.has_value() && dominant2.has_value());
    // If an extracted colour happened to equal a deck's fixed colour, the steps "on" and "off"
    // could not be told apart.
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
        // The numbers run crosswise here: the crossfader's change view 2 carries deck 1's colour
        // and change view 1 carries deck 2's. Matching them up by number would swap the decks.
        EXPECT_EQ (panel->CrossFaderChangeView2_->getBackgroundColour(), deck1) << context;
        EXPECT_EQ (panel->CrossFaderChangeView1_->getBackgroundColour(), deck2) << context;
        // Index 0 of each pair of ring images belongs to deck 1 and index 1 to deck 2. The tint is
        // optional, so the comparison also fails when no tint is set at all.
        for (auto* rings : { &wheels->JogInnerRing_, &wheels->JogOuterRing_, &wheels->JogRingMarker_ })
        {
            EXPECT_EQ ((*rings)[0]->tintColour.get(), std::optional<juce::Colour> (deck1)) << context;
            EXPECT_EQ ((*rings)[1]->tintColour.get(), std::optional<juce::Colour> (deck2)) << context;
        }
        // Each deck's performance panels: the deck numbers and the compact
        // panel's border.
        for (const auto& [deckNumber, colour] : { std::pair { 1, deck1 }, std::pair { 2, deck2 } })
        {
            auto* eq = s.eqPanel (deckNumber);
            auto* sampler = s.samplerPanel (deckNumber);
            auto* tiko = s.tikoPanel (deckNumber);
            // A fatal check inside a lambda leaves the lambda and not the test. It protects the
            // dereferences below, but the case goes on with its next step after a failure.
            ASSERT_TRUE (eq != nullptr && sampler != nullptr && tiko != nullptr) << context;
            EXPECT_EQ (eq->DeckLbl_->getTextColour(), colour) << context << " deck " << deckNumber;
            EXPECT_EQ (sampler->DeckLbl_->getTextColour(), colour) << context << " deck " << deckNumber;
            EXPECT_EQ (tiko->DeckLbl_->getTextColour(), colour) << context << " deck " << deckNumber;
            EXPECT_EQ (tiko->BorderView_->borderColour, colour) << context << " deck " << deckNumber;
        }
    };
    // As built: the fixed colours.
    expectColours (JogMainViewController::defaultDeck1Colour, JogMainViewController::defaultDeck2Colour, "built");
    auto& settings = PreferenceManager::sharedManager();
    // Nothing is posted by hand: setting the value is the trigger, and the screen must have
    // recoloured itself by the time setValue() returns.
    ASSERT_TRUE (settings.setValue ("Cover Art Mode", 1));
    expectColours (*dominant1, *dominant2, "on");

    // Off: the fixed deck colours, though the artworks are still loaded.
    ASSERT_TRUE (settings.setValue ("Cover Art Mode", 0));
    expectColours (JogMainViewController::defaultDeck1Colour, JogMainViewController::defaultDeck2Colour, "off");

    // On again with no artwork on deck 2: that deck keeps its colour.
    s.SongInfo2_ = std::make_shared<db::BrowseSongInfo>();
    // Deck 2's record was swapped while the mode was off, so the deck starts from its fixed colour
    // and must still have it after this switch, while deck 1 takes the colour of its artwork
    // again.
    ASSERT_TRUE (settings.setValue ("Cover Art Mode", 1));
    expectColours (*dominant1, JogMainViewController::defaultDeck2Colour, "deck 2 without artwork");
}

TEST (DeckScreenSettings, WaveColourAndJogAnimationSettings)
{
    Fixture f;
    auto& s = *f.screen;
    std::vector<waveform::WaveZoomTwinView*> views;
    // These three views are checked only where they have been built. The horizontal view is
    // required, and both of its twin views are added below.
    for (auto* view : { s.zoomWaves.JogZoomTwinView_.get(), s.zoomWaves.VerticalZoomTwinView_.get(), s.zoomWaves.VerticalTikoZoomTwinView_.get() })
        if (view != nullptr)
            views.push_back (view);
    ASSERT_NE (s.zoomWaves.HorizontalWaveView_, nullptr);
    views.push_back (s.zoomWaves.HorizontalWaveView_->ZoomTwinView_.get());
    views.push_back (s.zoomWaves.HorizontalWaveView_->TikoZoomTwinView_.get());

    auto& settings = PreferenceManager::sharedManager();
    // Settings 0 and 1 are swapped against the views' modes (0 gives 1, 1 gives 0), while 2 stays
    // 2. Setting 0 comes round again at the end, to show that the views also leave mode 2.
    for (const auto& [setting, mode] : { std::pair { 0, 1 }, std::pair { 1, 0 }, std::pair { 2, 2 }, std::pair { 0, 1 } })
    {
        ASSERT_TRUE (settings.setValue ("Wave Color", setting));
        for (auto* view : views)
            EXPECT_EQ (view->getZoomColor(), mode) << "setting " << setting;
        EXPECT_EQ (JogMainViewController::zoomColorMode (setting), mode);
    }

    for (const bool on : { false, true, false })
    {
        ASSERT_TRUE (settings.setValue ("Jog Animation", on ? 1 : 0));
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
    // The expected pairs build on one another, as a report changes one deck and leaves the other's
    // stored value. Deck 7 shows that a number other than 1 is stored for deck 2: 0.75 replaces
    // -0.5 there. The last row checks that 0 is stored as a value like any other.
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
    // No deck is sent along, since there is one sampler volume for both decks.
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
    // Deck 1 goes to the first panel; 2 and also 0 go to the second. The number itself is passed
    // on unchanged, which is why the second panel records 2 and then 0.
    for (int deck : { 1, 2, 0, 1 })
        f.screen->samplerUpdate (deck);
    EXPECT_EQ (panel1->decks, (std::vector<int> { 1, 1 }));
    EXPECT_EQ (panel2->decks, (std::vector<int> { 2, 0 }));
    // The fixture's destructor does not clear these two, so the case takes its panels off the
    // shared screen itself.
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
    // One span above 4500 and one below it, so that the reset is seen to work from either side.
    s.HorizontalZoomWaveTime1_ = 9000;
    s.HorizontalZoomWaveTime2_ = 2250;
    // Deck 1: slicer on; deck 2: its wave-edit column open, its grid panel
    // open (it has beats), both side panels shown.
    s.SlicerOn1_ = true;
    // Index 1 is deck 2 in these arrays. The slicer button coming into view on the next line
    // confirms that the column is really open, without which the check that it closes would prove
    // nothing.
    h.btnWaveEditDidPush (*h.WaveEditBtn_[1]);
    ASSERT_FALSE (h.SlicerBtn_[1]->isHidden());
    // One beat packed into 64 bits: 1 in the lowest 16, 12000 from bit 16 and 500 from bit 32.
    // 12000 is below 65536, so it does not run into the field above it.
    s.setBeats2_ ({ (std::uint64_t) 1 | ((std::uint64_t) 12000 << 16) | ((std::uint64_t) 500 << 32) });
    s.zoomWaves.GridViewDisp[1] = true;
    s.BpmEditView1_->setHidden (false);
    s.BpmEditView2_->setHidden (false);

    s.closeVariousPanel();

    auto& defaults = platform::UserDefaults::standard();
    // The span is reset in two places, the screen's own value and the stored setting. Checking
    // both catches a reset that would be undone at the next start.
    EXPECT_EQ (s.HorizontalZoomWaveTime1_, 4500);
    EXPECT_EQ (s.HorizontalZoomWaveTime2_, 4500);
    EXPECT_EQ (defaults.integerForKey ("DECK1_HORAIZONTAL_WAVE"), 4500);
    EXPECT_EQ (defaults.integerForKey ("DECK2_HORAIZONTAL_WAVE"), 4500);
    // The two decks come out differently here: the flag is set for deck 1, whose slicer was on,
    // and clear for deck 2, whose column was open and has been closed.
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
    LiveFixture live;
    auto& facade = live.facade;
    auto& screen = live.screen;

    auto& settings = PreferenceManager::sharedManager();
    // For setting 2 the expected mode is 1, the one the preceding setting 0 left behind. The last
    // pair then shows that the decks still follow after a setting they had no mode for.
    for (const auto& [setting, holderMode] : { std::pair { 1, 0 }, std::pair { 0, 1 }, std::pair { 2, 1 }, std::pair { 1, 0 } })
    {
        ASSERT_TRUE (settings.setValue ("Wave Color", setting));
        for (int d = 0; d < 2; ++d)
            EXPECT_EQ (facade->getPlayer (d)->getWaveZoom()->getColorMode(), holderMode) << "setting " << setting << " deck " << d;
    }

    screen->DeckBtnDisplayMode->switchTo (1);
    for (int d = 0; d < 2; ++d)
    {
        // Both decks are first moved to 9000 and checked there, so that the 4500 below is the work
        // of closing the panels and not a value they already had.
        ASSERT_TRUE (screen->zoomWaves.applyZoom (d, 9000));
        ASSERT_EQ (facade->getPlayer (d)->getWaveZoom()->getZoom(), 9000);
    }
    screen->closeVariousPanel();
    for (int d = 0; d < 2; ++d)
    {
        // The span is checked on the player's setting and on the zoomed waveform itself, as the
        // two could drift apart.
        EXPECT_EQ (facade->getPlayer (d)->getZoomSetting(), 4500) << d;
        EXPECT_EQ (facade->getPlayer (d)->getWaveZoom()->getZoom(), 4500) << d;
    }

}

//==============================================================================
// The performance panels' sliders.

namespace
{
// The fill of a level bar for a value: (v + 1) / 2 of the base from its
// bottom (or left edge), 0.1 point when empty.
void expectBar (const ui::View& base, const ui::View& fill, double value, bool vertical, const juce::String& context)
{
    // Frames are compared, not bounds, so base and fill must lie in the same coordinate space, as
    // two views with one parent do.
    const auto b = base.getFrame(), f = fill.getFrame();
    const double share = (value + 1.0) / 2.0;
    if (vertical)
    {
        // A value of 0.5 gives a share of 0.75, which on a base 120 high is a fill of 90. At -1
        // the share is 0 and the fill keeps a height of 0.1.
        const double h = share <= 0.0 ? 0.1 : share * b.getHeight();
        EXPECT_NEAR (f.getHeight(), h, 1e-6) << context;
        // The lower edges must meet: an upright bar grows upwards, so its top moves with the value
        // while its bottom stays put.
        EXPECT_NEAR (f.getBottom(), b.getBottom(), 1e-6) << context;
        EXPECT_EQ (f.getX(), b.getX()) << context;
        EXPECT_EQ (f.getWidth(), b.getWidth()) << context;
    }
    else
    {
        const double w = share <= 0.0 ? 0.1 : share * b.getWidth();
        EXPECT_NEAR (f.getWidth(), w, 1e-6) << context;
        EXPECT_EQ (f.getX(), b.getX()) << context;
        EXPECT_EQ (f.getY(), b.getY()) << context;
        EXPECT_EQ (f.getHeight(), b.getHeight()) << context;
    }
}

// Sends the kind of report by which the engine announces a moved control. A single number names
// both the control and its deck, so no deck is sent along.
void postSliderReport (int id, double value)
{
    juce::NamedValueSet info;
    info.set ("sliderID", id);
    info.set ("value", value);
    post ("EqUpdateSlider", info);
}
} // namespace

TEST (DeckScreenPanelSliders, LevelBarsGrowFromTheBottomOrTheLeft)
{
    ui::View base ({ 10.0, 20.0, 3.0, 120.0 }), across ({ 10.0, 20.0, 90.0, 3.0 });
    // The same fill is used for the upright and the across bar in turn, so each call has to set
    // the whole frame. A position or thickness left from the call before would fail the
    // comparison.
    ui::View fill;
    for (const double value : { -1.0, -0.5, 0.0, 0.5, 1.0 })
    {
        deck::PerformanceLevelBar::sliderColorMeter (base, fill, (float) value);
        expectBar (base, fill, value, true, "upright " + juce::String (value));
        // The last argument turns the bar on its side; left out, as above, the bar stands upright.
        // On the base 90 wide, a value of 0.5 gives a fill of 67.5.
        deck::PerformanceLevelBar::sliderColorMeter (across, fill, (float) value, false);
        expectBar (across, fill, value, false, "across " + juce::String (value));
    }
}

TEST (DeckScreenPanelSliders, TheScreenMirrorsTrimAndVolumeIntoEveryPanel)
{
    Fixture f;
    auto& s = *f.screen;
    for (int deck : { 1, 2 })
    {
        ASSERT_NE (s.eqPanel (deck), nullptr) << deck;
        ASSERT_NE (s.samplerPanel (deck), nullptr) << deck;
        ASSERT_NE (s.tikoPanel (deck), nullptr) << deck;
        EXPECT_EQ (s.eqPanel (deck)->Deck_, deck);
        EXPECT_EQ (s.samplerPanel (deck)->Deck_, deck);
        EXPECT_EQ (s.tikoPanel (deck)->Deck_, deck);
        const auto& panels = deck == 1 ? s.PerformancePanelArray1_ : s.PerformancePanelArray2_;
        // The panels sit in eight fixed slots per deck. Slots 3 and 7 are empty, so code that
        // walks the array has to expect null.
        ASSERT_EQ (panels.size(), 8u);
        EXPECT_EQ (panels[1].get(), s.hotCuePanel (deck));
        EXPECT_NE (s.hotCuePanel (deck), nullptr);
        EXPECT_EQ (panels[2].get(), s.loopPanel (deck));
        EXPECT_NE (s.loopPanel (deck), nullptr);
        for (size_t slot : { 3u, 7u })
            EXPECT_EQ (panels[slot], nullptr) << slot;
        ASSERT_NE (s.xyPanel (deck), nullptr) << deck;
        ASSERT_NE (s.fxPadPanel (deck), nullptr) << deck;
        EXPECT_EQ (s.xyPanel (deck)->Deck_, deck);
        EXPECT_EQ (s.fxPadPanel (deck)->Deck_, deck);
    }
    // Every compact panel's groups laid out once more (as before it opens).
    for (int deck : { 1, 2 })
        s.tikoPanel (deck)->reSizeView (false);

    juce::NamedValueSet trim;
    trim.set ("value", 0.5);
    trim.set ("deck", 2);
    post ("TrimVolumeSlider", trim);
    auto* eq2 = s.eqPanel (2);
    auto* tiko2 = s.tikoPanel (2);
    EXPECT_DOUBLE_EQ (eq2->TrimKnobSlider_->getValue(), 0.5);
    expectBar (*eq2->TrimKnobView_, *eq2->TrimKnobChangeView_, 0.5, true, "deck 2 EQ trim");
    EXPECT_DOUBLE_EQ (tiko2->TrimVolumeSlider_->getValue(), 0.5);
    expectBar (*tiko2->TrimSliderView_, *tiko2->TrimSliderChangeView_, 0.5, true, "deck 2 compact trim");
    // The trim belongs to one deck, so deck 1's sliders must not have moved with the report for
    // deck 2.
    EXPECT_DOUBLE_EQ (s.eqPanel (1)->TrimKnobSlider_->getValue(), 0.0);
    EXPECT_DOUBLE_EQ (s.tikoPanel (1)->TrimVolumeSlider_->getValue(), 0.0);

    // One sampler volume: the sampler panels lie across in the jog layout,
    // the compact panels stand upright.
    ASSERT_EQ (s.DisplayMode_, 0u);
    juce::NamedValueSet volume;
    volume.set ("value", -1.0);
    // Deck 1 is named on purpose: the volume is shared, and the loop below expects both decks'
    // panels to follow all the same.
    volume.set ("deck", 1);
    post ("SamplerVolumeSlider", volume);
    EXPECT_FLOAT_EQ (platform::UserDefaults::standard().floatForKey ("DECK_SAMPLERVOLUME"), -1.0f);
    for (int deck : { 1, 2 })
    {
        auto* sampler = s.samplerPanel (deck);
        auto* tiko = s.tikoPanel (deck);
        EXPECT_DOUBLE_EQ (sampler->volume->getValue(), -1.0) << deck;
        expectBar (*sampler->VolumeView_, *sampler->VolumeChangeView_, -1.0, false, "sampler panel " + juce::String (deck));
        EXPECT_DOUBLE_EQ (tiko->VolumeSlider_->getValue(), -1.0) << deck;
        expectBar (*tiko->SliderView_, *tiko->SliderChangeView_, -1.0, true, "compact panel " + juce::String (deck));
    }

    // The horizontal layout's wide sampler panel: an upright bar.
    s.DeckBtnDisplayMode->btnHorizontalWaveDidPush();
    auto* sampler1 = s.samplerPanel (1);
    // The panel is laid out again for the new mode before it is measured. Its bar then has to be
    // higher than wide, which the last check confirms separately.
    sampler1->resizeObject (false);
    expectBar (*sampler1->VolumeView_, *sampler1->VolumeChangeView_, -1.0, true, "wide sampler panel");
    EXPECT_GT (sampler1->VolumeView_->height(), sampler1->VolumeView_->width());
}

TEST (DeckScreenPanelSliders, EngineReportsMoveOnlyTheirDecksSlider)
{
    Fixture f;
    auto& s = *f.screen;
    auto& defaults = platform::UserDefaults::standard();
    struct Row
    {
        int id;
        int deck;          // 0: no panel moves
        const char* slider; // the EQ panel's slider that moves
    };
    // The numbers 3 to 12 go in pairs, odd for deck 1 and even for deck 2. 13 and 2 lie just
    // outside that range and must move nothing.
    const Row rows[] = {
        { 3, 1, "TrimSlider" }, { 4, 2, "TrimSlider" }, { 5, 1, "ChFader" }, { 6, 2, "ChFader" },
        { 7, 1, "IsolatorH" },  { 8, 2, "IsolatorH" },  { 9, 1, "IsolatorM" }, { 10, 2, "IsolatorM" },
        { 11, 1, "IsolatorL" }, { 12, 2, "IsolatorL" }, { 13, 0, "" },         { 2, 0, "" },
    };
    const auto sliders = [] (deck::PerformanceEQView& eq) {
        return std::vector<ui::Slider*> { eq.TrimKnobSlider_.get(), eq.ChFader_.get(), eq.IsolatorHigh_.get(), eq.IsolatorMid_.get(),
                                          eq.IsolatorLow_.get() };
    };
    // Reads a deck's five EQ sliders and then the trim of its compact panel. The trim has to stay
    // last, because the loop below reaches it with back().
    const auto values = [&] (int deck) {
        std::vector<double> v;
        for (auto* slider : sliders (*s.eqPanel (deck)))
            v.push_back (slider->getValue());
        v.push_back (s.tikoPanel (deck)->TrimVolumeSlider_->getValue());
        return v;
    };
    // The rows run from -0.625 to 0.75 in steps of 0.125. Such eighths are exact in both float and
    // double, so the lists can be compared for plain equality even where a value has passed
    // through a float.
    double value = -0.75;
    for (const auto& row : rows)
    {
        value += 0.125;
        const auto before1 = values (1), before2 = values (2);
        const float trim1 = defaults.floatForKey ("DECK1_TRIMKNOB"), trim2 = defaults.floatForKey ("DECK2_TRIMKNOB");
        postSliderReport (row.id, value);
        const auto context = "id " + juce::String (row.id);
        for (int deck : { 1, 2 })
        {
            // The expectation starts from the values before the report and changes just the slider
            // named in the row. As the whole list is compared, a slider that moved by mistake on
            // either deck fails the row.
            auto expected = deck == 1 ? before1 : before2;
            if (deck == row.deck)
            {
                auto list = sliders (*s.eqPanel (deck));
                for (size_t i = 0; i < list.size(); ++i)
                    if (list[i]->identifier == row.slider)
                        expected[i] = value;
                if (juce::String (row.slider) == "TrimSlider")
                    expected.back() = value; // the compact panel's trim follows
            }
            EXPECT_EQ (values (deck), expected) << context << " deck " << deck;
        }
        const bool trimReport = juce::String (row.slider) == "TrimSlider";
        // A trim report is also stored, for its own deck. Reports for the faders and bands must
        // leave both stored trims as they were.
        EXPECT_FLOAT_EQ (defaults.floatForKey ("DECK1_TRIMKNOB"), trimReport && row.deck == 1 ? (float) value : trim1) << context;
        EXPECT_FLOAT_EQ (defaults.floatForKey ("DECK2_TRIMKNOB"), trimReport && row.deck == 2 ? (float) value : trim2) << context;
    }
    auto& eq1 = *s.eqPanel (1);
    expectBar (*eq1.TrimKnobView_, *eq1.TrimKnobChangeView_, eq1.TrimKnobSlider_->getValue(), true, "deck 1 trim bar");

    // The tutorial's resets: both faders open (only this panel's slider
    // moves), both decks' bands at 0, Deck_ kept.
    eq1.IsolatorMid_->setValue (0.5);
    s.eqPanel (2)->IsolatorLow_->setValue (-0.5);
    s.eqPanel (2)->ChFader_->setValue (-1.0);
    eq1.ChFader_->setValue (-1.0);
    // Both channel faders were set to -1 first, so it is visible that this panel's slider goes to
    // 1 while deck 2's stays down.
    eq1.setChFader_MAX();
    EXPECT_DOUBLE_EQ (eq1.ChFader_->getValue(), 1.0);
    EXPECT_DOUBLE_EQ (s.eqPanel (2)->ChFader_->getValue(), -1.0);
    eq1.resetEQParameterAll();
    EXPECT_EQ (eq1.Deck_, 1);
    EXPECT_DOUBLE_EQ (eq1.IsolatorMid_->getValue(), 0.0);
}

TEST (DeckScreenPanelSliders, TheCompactPanelSwitchesBetweenTrimAndVolume)
{
    Fixture f;
    auto& s = *f.screen;
    auto& tiko = *s.tikoPanel (1);
    auto& defaults = platform::UserDefaults::standard();
    // A group counts as shown when its slider, label and fill are all visible. A half-finished
    // switch therefore ends up as "both or none" or as the wrong group, and fails the comparison.
    const auto shows = [&] {
        const bool trim = ! tiko.TrimVolumeSlider_->isHidden() && ! tiko.TrimLabel_->isHidden() && ! tiko.TrimSliderChangeView_->isHidden();
        const bool volume = ! tiko.VolumeSlider_->isHidden() && ! tiko.VolumeLabel1_->isHidden() && ! tiko.SliderChangeView_->isHidden();
        return trim && ! volume ? juce::String ("trim") : volume && ! trim ? juce::String ("volume") : juce::String ("both or none");
    };
    tiko.reSizeView (false);
    EXPECT_EQ (shows(), "volume");
    for (const char* expected : { "trim", "volume", "trim" })
    {
        tiko.btnChangeDownDidPush();
        EXPECT_EQ (shows(), expected);
        // The choice is held twice, in the screen's flag and in the stored setting, and the button
        // has to change both. Laying the panel out again afterwards must not turn it back.
        EXPECT_EQ (s.TikoMixerTrimOn1_, juce::String (expected) == "trim");
        EXPECT_EQ (defaults.boolForKey ("DECK1_TIKO_PRFM_TRIM"), juce::String (expected) == "trim");
        tiko.reSizeView (false);
        EXPECT_EQ (shows(), expected) << "laid out again";
    }
    // With the entry controller only the trim shows, whatever the choice.
    tiko.btnChangeDownDidPush();
    ASSERT_EQ (shows(), "volume");
    s.ConnectDeviceType_ = 3;
    tiko.reSizeView (false);
    EXPECT_EQ (shows(), "trim");
    EXPECT_TRUE (tiko.ChangeBtn_->isHidden());
    // The controller overrides what is displayed and not the user's choice: the trim is visible
    // while the flag still says volume, so the choice is there again once the controller has gone.
    EXPECT_FALSE (s.TikoMixerTrimOn1_);
    s.ConnectDeviceType_ = 0;

    // A double tap on the trim: 0, stored and posted.
    std::vector<double> posted;
    // The address of `posted` identifies the observer, and the same address removes it below. It
    // has to be removed before the list goes out of scope, because the callback writes to it by
    // reference.
    platform::NotificationCenter::defaultCenter().addObserver (&posted, "TrimVolumeSlider", nullptr, [&] (const platform::Notification& n) {
        posted.push_back ((double) n.userInfo["value"]);
        EXPECT_EQ ((int) n.userInfo["deck"], 1);
    });
    // The slider is moved away from 0 so that the double tap has something to reset. The list must
    // hold the single 0 in the end, so setting the value in code may not post a notification.
    tiko.TrimVolumeSlider_->setValue (0.7);
    tiko.gestureDidTrimSliderDoubleTap();
    platform::NotificationCenter::defaultCenter().removeObserver (&posted);
    EXPECT_EQ (posted, std::vector<double> { 0.0 });
    EXPECT_FLOAT_EQ (defaults.floatForKey ("DECK1_TRIMKNOB"), 0.0f);
}

// Over the real bridge and engine: the stored trim and sampler volume reach
// the engine when the panels are built, and the user's drags on the panels'
// sliders (touches through the window) move the engine's mixer and sampler.
TEST (DeckScreenPanelSlidersLive, TheSlidersDriveTheEngineThroughTheBridge)
{
    // The values are written before the screen is built, since this case is about them reaching
    // the engine at that moment. They differ from 0, so a value that was not carried over shows.
    LiveFixture live ([] (platform::UserDefaults& stored) {
        stored.setFloat (0.5f, "DECK2_TRIMKNOB");
        stored.setFloat (-0.5f, "DECK_SAMPLERVOLUME");
    });
    auto& defaults = platform::UserDefaults::standard();
    auto& facade = live.facade;
    auto& screen = live.screen;
    auto& window = live.window;

    auto& bridge = facade->getUiManager();
    auto* mixerUnit = bridge.getMixer()->getMixerUnit();
    ASSERT_NE (mixerUnit, nullptr);
    const auto engineTrim = [&] (int channel) { return mixerUnit->getDigitalTrim (channel); };
    // Built: deck 2's stored trim (engine 0.75), deck 1's 0 (0.5); the
    // stored sampler volume (level 0.25).
    EXPECT_DOUBLE_EQ (bridge.getMixer()->getChannel (1)->getTrimSlider().getValue(), 0.5);
    // The panels work from -1 to 1 and the engine from 0 to 1, joined by (v + 1) / 2: a stored 0.5
    // becomes 0.75 and a stored -0.5 becomes 0.25. Engine channels count from 0, so channel 1 is
    // deck 2.
    EXPECT_NEAR (engineTrim (1), 0.75f, 1.0f / 255.0f);
    EXPECT_NEAR (engineTrim (0), 0.5f, 1.0f / 255.0f);
    EXPECT_NEAR (bridge.getSampler()->getVolume().getValue(), 0.25, 1e-6);
    EXPECT_DOUBLE_EQ (screen->eqPanel (2)->TrimKnobSlider_->getValue(), 0.5);

    // The performance header would show deck 1's EQ panel; here the test
    // puts it on the screen itself.
    auto eqShown = screen->PerformancePanelArray1_[0];
    eqShown->setOrigin ({ 200.0, 150.0 });
    screen->view()->addSubview (eqShown);
    window->layoutIfNeeded();
    // The window's touches are given in its own coordinates, hence the conversion from the view's
    // centre up to the window.
    const auto centreOf = [] (const ui::View& v) { return v.convertPointTo (v.getBounds().getCentre(), nullptr); };
    // A positive distance drags upwards, towards smaller y, and a negative one downwards. The way
    // is split into ten moves, as a finger would send them, and the touch ends where the last move
    // left it.
    const auto drag = [&] (const ui::View& v, double up) {
        const auto from = centreOf (v);
        window->touchBegan (0, from);
        for (int step = 1; step <= 10; ++step)
            window->touchMoved (0, { from.x, from.y - up * step / 10.0 });
        window->touchEnded (0, { from.x, from.y - up });
    };
    auto& eq1 = *screen->eqPanel (1);
    drag (*eq1.TrimKnobSlider_, 40.0);
    const double trim1 = eq1.TrimKnobSlider_->getValue();
    // How far 40 points carry the slider depends on its size, so just a lower limit is asked for.
    // The slider's own value then serves as the reference for the engine, the stored setting and
    // the other panel.
    EXPECT_GT (trim1, 0.2);
    EXPECT_NEAR (engineTrim (0), (float) (trim1 + 1.0) / 2.0f, 1.0f / 255.0f);
    EXPECT_FLOAT_EQ (defaults.floatForKey ("DECK1_TRIMKNOB"), (float) trim1);
    // The value passes through a float on its way to the other panel, so the expected number is
    // rounded in the same way before the exact comparison.
    EXPECT_DOUBLE_EQ (screen->tikoPanel (1)->TrimVolumeSlider_->getValue(), (double) (float) trim1);
    expectBar (*eq1.TrimKnobView_, *eq1.TrimKnobChangeView_, (float) trim1, true, "dragged trim");

    // The mid band dragged down, then double-tapped back to the centre.
    drag (*eq1.IsolatorMid_, -60.0);
    EXPECT_LT (eq1.IsolatorMid_->getValue(), -0.3);
    EXPECT_DOUBLE_EQ (bridge.getMixer()->getChannel (0)->getEq().getSlider (1).getValue(), (double) (float) eq1.IsolatorMid_->getValue());
    const auto mid = centreOf (*eq1.IsolatorMid_);
    // Two short touches on the same point make the double tap. The bridge's middle band has to
    // return to 0 together with the slider.
    for (int tap = 0; tap < 2; ++tap)
    {
        window->touchBegan (0, mid);
        window->touchEnded (0, mid);
    }
    EXPECT_DOUBLE_EQ (eq1.IsolatorMid_->getValue(), 0.0);
    EXPECT_DOUBLE_EQ (bridge.getMixer()->getChannel (0)->getEq().getSlider (1).getValue(), 0.0);

    // The drawn panel: inside the trim's bar the fill's colour up to the
    // value's height, the base's dark above it.
    const auto shot = window->snapshot();
    // The bar's frame is relative to its panel, so the panel's position is added to get a place in
    // the picture. Points are used as pixel positions here, which holds for a snapshot with one
    // pixel per point.
    const auto bar = eq1.TrimKnobView_->getFrame() + eqShown->getFrame().getPosition();
    const int x = (int) bar.getCentreX();
    // One sample is taken halfway up the filled part and one halfway into the rest. With a bar 120
    // high and a value of 0.5, that is 45 above the bottom and 15 below the top, both clear of the
    // edge between the colours.
    const double filled = bar.getHeight() * (trim1 + 1.0) / 2.0;
    const auto below = shot.getPixelAt (x, (int) (bar.getBottom() - filled / 2.0));
    const auto above = shot.getPixelAt (x, (int) (bar.getY() + (bar.getHeight() - filled) / 2.0));
    EXPECT_EQ (below.withAlpha (1.0f), shell::Palette::accent) << below.toDisplayString (true);
    EXPECT_LT (above.getBrightness(), 0.1f) << above.toDisplayString (true);

    // The sampler volume from deck 2's panel: the one level, every slider.
    auto samplerShown = screen->PerformancePanelArray2_[6];
    // The EQ panel makes way first, because the sampler panel is placed at the same spot and has
    // to receive the touches.
    eqShown->removeFromSuperview();
    samplerShown->setOrigin ({ 200.0, 150.0 });
    screen->view()->addSubview (samplerShown);
    window->layoutIfNeeded();
    auto& sampler2 = *screen->samplerPanel (2);
    // Across in the jog layout: a drag to the right turns it up.
    const auto from = centreOf (*sampler2.volume);
    window->touchBegan (0, from);
    window->touchMoved (0, { from.x + 40.0, from.y });
    window->touchEnded (0, { from.x + 40.0, from.y });
    const double level = sampler2.volume->getValue();
    // The volume started at the stored -0.5, so a result above -0.4 shows that the drag moved it
    // and in the right direction.
    EXPECT_GT (level, -0.4);
    EXPECT_NEAR (bridge.getSampler()->getVolume().getValue(), (level + 1.0) / 2.0, 1e-6);
    EXPECT_FLOAT_EQ (defaults.floatForKey ("DECK_SAMPLERVOLUME"), (float) level);
    EXPECT_DOUBLE_EQ (screen->samplerPanel (1)->volume->getValue(), (double) (float) level);
    EXPECT_DOUBLE_EQ (screen->tikoPanel (1)->VolumeSlider_->getValue(), (double) (float) level);
    EXPECT_DOUBLE_EQ (screen->tikoPanel (2)->VolumeSlider_->getValue(), (double) (float) level);
    samplerShown->removeFromSuperview();
}

namespace
{
// Stripes of colour, showing any pixel drawn or left out, that record
// whether their drawing could reach a point.
class StripedGround : public ui::View
{
public:
    using ui::View::View;
    // The spot to ask about, in this view's own coordinates. The test sets it before the window is
    // drawn.
    juce::Rectangle<int> probe;
    bool reached = false;
    void draw (juce::Graphics& g) override
    {
        // The graphics context is asked whether the clip still covers the probe. If the plate in
        // front has taken its opaque middle out of the clip, the answer is no.
        reached = g.clipRegionIntersects (probe);
        // Stripes 2 points wide start every 4 points, and the hue runs through seven colours
        // before it repeats at 28. A picture shifted by one stripe therefore does not match by
        // accident.
        for (int x = 0; x < (int) width(); x += 4)
        {
            g.setColour (juce::Colour::fromHSV ((float) (x % 28) / 28.0f, 0.8f, 0.7f, 1.0f));
            g.fillRect ((float) x, 0.0f, 2.0f, (float) height());
        }
    }
};
} // namespace

// The panels' base plate draws the frame that an image view clipped to its
// rounded bounds (or to its square bounds, as the controller's panel has
// it) draws, pixel for pixel, over a striped ground and with a border
// inside it: on whole device pixels (where it fills its flat middle and
// hides the ground between its corners) and off them (where it draws its
// image as it is).
TEST (PerformancePlate, DrawsTheFrameOfAnImageViewClippedToItsRoundedBounds)
{
    // Comes before the cases because draw() looks the plate's image up by its name.
    deck::PerformanceHeaderView::registerImages();
    struct Case
    {
        double scale;
        ui::Rect frame;
        bool square; // the controller's panel's: no round corners, a clip to the bounds
        bool hidesGround;
    };
    // Whether a frame lies on whole pixels depends on the scale: 92.5 × 2 = 185 does, 92.25 × 2 =
    // 184.5 does not, and a width of 240.5 becomes 481, which does.
    const Case cases[] = {
        { 2.0, { 92.5, 89.5, 240.0, 213.0 }, false, true },   // deck 1's place in the jog layout
        { 2.0, { 92.25, 89.5, 240.0, 213.0 }, false, false }, // off whole device pixels
        { 1.0, { 92.0, 89.0, 482.0, 108.0 }, false, true },   // whole pixels at scale 1
        { 1.0, { 92.5, 89.5, 240.0, 213.0 }, false, false },  // half pixels at scale 1
        { 2.0, { 40.0, 30.0, 240.5, 213.0 }, false, true },   // no whole number of points wide
        { 2.0, { 92.5, 89.5, 482.0, 213.0 }, true, false },   // the controller's panel's place
        { 1.0, { 92.0, 89.0, 482.0, 213.0 }, true, false },   // the image's own corners are not opaque
    };
    for (const auto& c : cases)
    {
        bool groundReached = false;
        // Builds the same scene afresh for either kind of view and returns its picture. It also
        // notes in `groundReached` whether the ground could still draw behind the middle, so that
        // flag describes the latest call and must be read before the next.
        const auto draw = [&c, &groundReached] (bool plate) {
            // (In a screen's view, as the application shows its panels.)
            auto window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 600.0, 340.0), c.scale);
            auto screen = std::make_shared<ui::View> (window->getBounds());
            window->addSubview (screen);
            auto ground = std::make_shared<StripedGround> (window->getBounds());
            // A small square at the centre of the frame, far from the corners and from the border,
            // where an opaque plate covers the ground completely.
            ground->probe = juce::Rectangle<int> (4, 4).withCentre (c.frame.getCentre().toInt());
            screen->addSubview (ground);
            std::shared_ptr<ui::ImageView> background;
            if (plate)
                background = std::make_shared<deck::PerformancePlateView> (c.frame);
            else
                background = std::make_shared<ui::ImageView> (c.frame);
            background->image = ui::Image::named ("img_base_pfm.png");
            background->cornerRadius = c.square ? 0.0 : 3.0;
            // The plain image view is clipped in all cases. The plate is clipped in the square
            // cases alone; with round corners it has to produce them in its own drawing, and that
            // is what the comparison tests.
            background->clipsToBounds = c.square || ! plate;
            auto border = std::make_shared<ui::View> (background->getBounds().reduced (3.0));
            border->cornerRadius = 5.0;
            border->borderWidth = 2.0;
            border->borderColour = juce::Colour (255, 60, 160);
            background->addSubview (border);
            screen->addSubview (background);
            auto snapshot = window->snapshot();
            groundReached = ground->reached;
            return snapshot;
        };
        const auto expected = draw (false);
        // The plain image view must leave the ground reachable. Otherwise the probe would not tell
        // the two views apart.
        EXPECT_TRUE (groundReached);
        const auto shown = draw (true);
        // (The renderer tells a hole in the clip only without scaling.)
        if (c.scale == 1.0)
        {
            EXPECT_EQ (groundReached, ! c.hidesGround) << "frame " << c.frame.toString();
        }
        // A fatal check, because the loop below steps through both pictures with the size of the
        // first and would read past the end of a smaller one.
        ASSERT_EQ (shown.getBounds(), expected.getBounds());
        const juce::Image::BitmapData a (expected, juce::Image::BitmapData::readOnly), b (shown, juce::Image::BitmapData::readOnly);
        int differingLines = 0;
        // The pictures are compared line by line over the visible width, since lines may be padded
        // in memory and the padding need not match. Counting the differing lines shows in the
        // failure message how much of the plate is off.
        for (int y = 0; y < expected.getHeight(); ++y)
            if (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (expected.getWidth() * a.pixelStride)) != 0)
                ++differingLines;
        EXPECT_EQ (differingLines, 0) << "scale " << c.scale << ", frame " << c.frame.toString();
    }
}
