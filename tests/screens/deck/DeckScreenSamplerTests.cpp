// The sampler on the deck screen: the pack catalogue and the saved packs'
// records over a settings file of the test's own, the sampler panels over
// the real bridge and engine (the offline output device: pads heard, lit
// and dark again, a slot swapped), the slot chooser and the pack pop-ups.
// The screen is one per process, so every case has a process of its own.

#include "Source/engine/DjEngineIF.h"
#include "app/EngineTestRig.h"

#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/IClipTrackPlayer.h"
#include "Source/ComLib/DB/main/Browser/BundleFiles.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiSampler.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/PropertyList.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/PerformancePopupSamplerPackTableViewController.h"
#include "Source/screens/deck/PerformancePopupSamplerTableViewController.h"
#include "Source/screens/deck/PerformanceSamplerView.h"
#include "Source/screens/deck/SamplerPackDef.h"
#include "Source/screens/deck/SamplerPackNewSave.h"
#include "Source/screens/deck/SamplerPackRename.h"
#include "Source/screens/shell/Texts.h"
#include "Source/screens/shell/TrackingManager.h"
#include "Source/settings/PreferenceManager.h"

#include "support/AlignedCorrelation.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"
#include "screens/deck/DeckScreenLiveSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

using deck::JogMainViewController;
using deck::PerformanceSamplerView;
using deck::SamplerPackDef;

namespace
{
// Settings in a folder of the test's own.
struct Settings
{
    // The folder member is built before this body runs, although it is declared below, so the path
    // handed to the settings is ready. On the way out the destructor's body runs before the folder
    // goes, so the process-wide settings no longer point into it by then.
    Settings() { platform::UserDefaults::setStandardFile (folder.file ("defaults.json")); }
    ~Settings() { platform::UserDefaults::setStandardFile ({}); }
    testkit::TemporaryFolder folder;
};

// The real engine (the offline output device) and bridge, settings and
// documents in a folder of the test's own, the screen on the bridge in a
// 1334 × 750 key window, laid out (its panels built).
struct Live
{
    // The order matters: the settings file is set first, then the stored callback may fill it, and
    // the screen is built after that. The panels read their deck positions while they are built,
    // so a value stored later than the callback would not shape what they first show.
    explicit Live (const std::function<void (platform::UserDefaults&)>& stored = {})
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        if (stored)
            stored (platform::UserDefaults::standard());
        platform::DocumentsFolder::set (folder.get().getChildFile ("Documents").getFullPathName());
        // The three pointers are still empty here and are filled by this call, which is why the
        // lines after it can use them without a check.
        decktest::showLiveScreen (facade, screen, window);
        // The engine's reports reach the screen as the program connects it.
        facade->getCallBack().setDelegate (screen.get());
        // This layout pass builds the sampler panels. The panel accessor below dereferences what
        // the screen returns, so it depends on this having run.
        window->layoutIfNeeded();
    }
    // Teardown runs from the outside in. The engine's reports are cut off from the screen first,
    // the window lets go of the screen, and the screen lets go of the facade before the facade is
    // destroyed. The shared preferences are reset while the settings still point into the test's
    // folder, and the process-wide paths are cleared last.
    ~Live()
    {
        facade->getCallBack().setDelegate (nullptr);
        window->setRootViewController (nullptr);
        screen->setDJSystemFunction_ (nullptr);
        facade.reset();
        PreferenceManager::sharedManager().resetToDefaults();
        platform::DocumentsFolder::set ({});
        platform::UserDefaults::setStandardFile ({});
    }

    // Deck numbers count from 1 here, as they do in the notifications, while pads count from 0.
    PerformanceSamplerView& panel (int deckNumber) { return *screen->samplerPanel (deckNumber); }
    djplay::UiSampler& sampler() { return *facade->getUiManager().getSampler(); }

    // Puts a deck's sampler panel on the screen (the performance header's
    // place for it).
    void show (int deckNumber)
    {
        // Index 6 of a deck's performance panels is the one that holds the sampler. Both decks get
        // the same origin, so showing deck 2 after deck 1 puts its panel on the same spot.
        auto shown = (deckNumber == 1 ? screen->PerformancePanelArray1_ : screen->PerformancePanelArray2_)[6];
        shown->setOrigin ({ 100.0, 150.0 });
        screen->view()->addSubview (shown);
        window->layoutIfNeeded();
    }
    // The touch is given to the window at the view's centre, not to the view itself, so the view
    // has to be in the window and laid out. That is why the tests call show before they tap a
    // panel. Began and ended use the same touch id and the same point, which makes a press without
    // movement.
    void tap (const ui::View& v)
    {
        window->layoutIfNeeded();
        const auto p = v.convertPointTo (v.getBounds().getCentre(), nullptr);
        window->touchBegan (0, p);
        window->touchEnded (0, p);
    }
    // Renders blocks and lets messages through until `done` (the engine's
    // reports reach the screen as messages).
    bool renderUntil (const std::function<bool()>& done, std::vector<float>* left = nullptr)
    {
        // Two blocks are rendered before each look at the condition, so engine time moves on
        // together with the messages. The result is false when the wait gives up, so callers
        // assert it. The tests hand the same vector to several calls in a row to keep one unbroken
        // recording.
        return testkit::pumpMessagesUntil ([&] {
            rig.render (2, left);
            return done();
        });
    }
    // Asks the engine directly, not the screen, whether the pad's clip is loaded; state 2 counts
    // as ready. The slot number runs over both decks: 0 to 7 are deck 1's pads and 8 to 15 are
    // deck 2's.
    bool slotReady (int slot)
    {
        vqxfrm::ClipSlotState state;
        sampler().getPad (slot)->getTrack()->getSlotState (0, state);
        return state.state == 2;
    }

    // Members are destroyed in reverse order, so the rig and the folder, being declared first,
    // outlive the window, the screen and the facade.
    enginetest::EngineRig rig { 256, true, true };
    testkit::TemporaryFolder folder;
    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
};

// The mono samples of a WAV file.
std::vector<float> readWav (const juce::String& path)
{
    return testkit::readWavMono (juce::File (path));
}

void postNamed (const char* name, juce::NamedValueSet info)
{
    platform::NotificationCenter::defaultCenter().post (name, nullptr, info);
}

// Builds the same message the slot chooser sends when a sample is picked. The deck counts from 1
// and the pad from 0, so deck 2 with pad 2 means the third pad of the second deck. The panel takes
// it up during the post: the tests read the new label straight afterwards without letting messages
// through.
void postSlot (const juce::String& sample, int deckNumber, int pad)
{
    juce::NamedValueSet info;
    info.set ("sampler", sample);
    info.set ("deck", deckNumber);
    info.set ("btn", pad);
    postNamed ("UpdateSampler", info);
}
} // namespace

//==============================================================================
// The catalogue and the saved packs.

TEST (SamplerPackCatalogue, BuiltInPacksNamesAndFiles)
{
    Settings settings;
    EXPECT_EQ (SamplerPackDef::getSamplerPacks(), juce::StringArray ({ "Essentials Pack", "909 Pack", "FX Pack", "Voice Pack" }));
    EXPECT_EQ (SamplerPackDef::combinedPacks().size(), 4);
    // Nothing has been stored in this fresh file, so both decks read as position 0, the first
    // built-in pack.
    EXPECT_EQ (SamplerPackDef::deckPosition (1), 0);
    EXPECT_EQ (SamplerPackDef::deckPosition (2), 0);
    // The lookup wants the exact name: another case, a trailing space, an unsaved name and an
    // empty one all give no list, not an empty list.
    for (const char* missing : { "essentials pack", "Essentials Pack ", "My Pack", "" })
        EXPECT_FALSE (SamplerPackDef::getSamplerListInPack (missing).has_value()) << missing;

    // Every sample has its file in its pack's folder; names are unique.
    juce::StringArray all;
    for (const auto& pack : SamplerPackDef::getSamplerPacks())
    {
        const auto list = SamplerPackDef::getSamplerListInPack (pack);
        ASSERT_TRUE (list.has_value()) << pack;
        ASSERT_EQ (list->size(), 8) << pack;
        for (const auto& sample : *list)
        {
            const juce::File file (SamplerPackDef::getSamplerFilePathInPack (sample));
            EXPECT_TRUE (file.existsAsFile()) << sample;
            EXPECT_EQ (file.getParentDirectory().getFileName(), pack) << sample;
            EXPECT_EQ (file.getFileName(), sample + ".wav");
            EXPECT_EQ (SamplerPackDef::getSamplerPackOfSelectSampler (sample), pack);
            // A name already in the list is not added again, so a sample name shared by two packs
            // would leave fewer than the 4 × 8 = 32 expected below.
            all.addIfNotAlreadyThere (sample);
        }
    }
    EXPECT_EQ (all.size(), 32);
    // The usage actions match the weekly send's names.
    struct Row
    {
        const char* sample;
        const char* code;
        const char* pack;
    };
    // The code is the sample's name in capitals without its spaces, so "909 Kick Mattack" becomes
    // "909KICKMATTACK". "Drop" and "Drop FX" are both here because one begins with the other and
    // they sit in different packs; a lookup by prefix would mix them up.
    for (const auto& row : { Row { "Clapsnare", "CLAPSNARE", "Essentials Pack" }, Row { "909 Kick Mattack", "909KICKMATTACK", "909 Pack" },
                             Row { "Guitar Delay Shot", "GUITARDELAYSHOT", "FX Pack" }, Row { "Yall Ready", "YALLREADY", "Voice Pack" },
                             Row { "Drop", "DROP", "Voice Pack" }, Row { "Drop FX", "DROPFX", "Essentials Pack" } })
    {
        EXPECT_EQ (SamplerPackDef::eventCode (row.sample), row.code);
        EXPECT_EQ (SamplerPackDef::getSamplerPackOfSelectSampler (row.sample), row.pack);
    }
    EXPECT_NE (SamplerPackDef::getSamplerFilePathInPack ("Drop"), SamplerPackDef::getSamplerFilePathInPack ("Drop FX"));
    // An unknown name gives an empty text, not a path put together from the name. "../Kick" would
    // show it if the name were simply joined to a folder.
    for (const char* unknown : { "kick", "Kick ", "Mine", "../Kick" })
    {
        EXPECT_EQ (SamplerPackDef::getSamplerFilePathInPack (unknown), "") << unknown;
        EXPECT_EQ (SamplerPackDef::getSamplerPackOfSelectSampler (unknown), "") << unknown;
    }
    // A list under "SamplerPacks" replaces the names only.
    platform::UserDefaults::standard().setObject (juce::Array<juce::var> { "Voice Pack", "Other" }, "SamplerPacks");
    EXPECT_EQ (SamplerPackDef::getSamplerPacks(), juce::StringArray ({ "Voice Pack", "Other" }));
    EXPECT_FALSE (SamplerPackDef::getSamplerListInPack ("Other").has_value());
}

TEST (SamplerPackCatalogue, SavedPacksAreRecordsOfTheirOwnWhateverTheirNames)
{
    Settings settings;
    auto& defaults = platform::UserDefaults::standard();
    // Not an array: no saved packs. A record that is not eight texts reads
    // as empty pads past what it holds.
    defaults.setObject ("oops", "SaveSamplerPacks");
    EXPECT_TRUE (SamplerPackDef::savedPacks().isEmpty());
    // The new object has no owner until it is wrapped in a juce::var further down, which then
    // keeps it alive by reference count.
    auto* records = new juce::DynamicObject();
    juce::Array<juce::var> shortRecord;
    shortRecord.add ("Kick");
    shortRecord.add (3);
    records->setProperty ("Short", shortRecord);
    records->setProperty ("Text", "Kick");
    defaults.setObject (juce::var (records), SamplerPackDef::savedRecordsKey);
    // Eight pads are joined by seven bars. "Kick" is kept, the number 3 is not a text and reads as
    // empty, and the six places past the end of the record are filled with empty texts.
    EXPECT_EQ (SamplerPackDef::savedRecord ("Short")->joinIntoString ("|"), "Kick|||||||");
    EXPECT_EQ (SamplerPackDef::savedRecord ("Text")->joinIntoString ("|"), "|||||||");
    EXPECT_FALSE (SamplerPackDef::savedRecord ("None").has_value());
    // Both malformed entries are taken out again so that the saves below start from an empty list
    // of packs.
    defaults.removeObjectForKey (SamplerPackDef::savedRecordsKey);
    defaults.removeObjectForKey ("SaveSamplerPacks");

    // A record mixing four packs finds every file.
    const juce::StringArray mixed { "Kick", "909 Rim", "Laser", "Drop", "Hat", "909 Clap", "Noise", "Listen" };
    deck::PerformancePopupSamplerPackTableViewController list;
    list.refresh();
    // Saving stores whatever SamplerArray_ holds at that moment, so it has to be filled before the
    // call. The samples come from all four packs, which shows that a record keeps sample names and
    // that each file is found through the sample's own pack.
    list.SamplerArray_ = mixed;
    list.saveSamplerPack ("Mixed", 0);
    const auto record = SamplerPackDef::packSamples ("Mixed");
    ASSERT_TRUE (record.has_value());
    EXPECT_EQ (*record, mixed);
    for (const auto& sample : *record)
        EXPECT_TRUE (juce::File (SamplerPackDef::getSamplerFilePathInPack (sample)).existsAsFile()) << sample;

    // Names that are settings keys or look like paths stay names.
    SamplerPackDef::setDeckPosition (1, 2);
    for (const char* name : { "SaveSamplerPacks", "DECK1_SAMPLERPACK", "../../etc/passwd", "a/b" })
    {
        list.refresh();
        list.saveSamplerPack (name, 0);
        EXPECT_EQ (SamplerPackDef::savedPacks(), juce::StringArray ({ "Mixed", name })) << name;
        EXPECT_EQ (SamplerPackDef::deckPosition (1), 2) << name;
        EXPECT_EQ (*SamplerPackDef::savedRecord (name), mixed) << name;
        list.refresh();
        list.deleteSamplerPack (name);
        EXPECT_EQ (SamplerPackDef::savedPacks(), juce::StringArray ({ "Mixed" })) << name;
        EXPECT_EQ (SamplerPackDef::deckPosition (1), 2) << name;
        EXPECT_FALSE (SamplerPackDef::savedRecord (name).has_value()) << name;
    }
    // Nothing but the settings file was written.
    for (const auto& file : settings.folder.get().findChildFiles (juce::File::findFilesAndDirectories, true))
        EXPECT_TRUE (file.getFileName().startsWith ("defaults")) << file.getFullPathName();
}

TEST (SamplerPackPopup, SavingRenamingAndDeletingNumberAndMoveTheDecks)
{
    Settings settings;
    // Takes the place the panel has in the program as the list's delegate and notes what it is
    // told. A change is written as name/operation, so saving "A" with operation 0 is noted as
    // "A/0".
    struct Recorder : deck::PerformancePopupSamplerPackDelegate
    {
        void samplerPackChange (const juce::String& name, int operation) override { changes.add (name + "/" + juce::String (operation)); }
        void samplerPackDelete (int index) override { deletes.push_back (index); }
        juce::StringArray changes;
        std::vector<int> deletes;
    } recorder;
    deck::PerformancePopupSamplerPackTableViewController list;
    list.sDelegate = &recorder;
    list.SamplerArray_ = *SamplerPackDef::getSamplerListInPack ("FX Pack");
    // The same name is saved three times. The first stays "A", the next finds it taken and becomes
    // "A(1)", the third becomes "A(2)". The delegate hears the name finally used, together with
    // the operation number exactly as it was passed in.
    for (int k = 0; k < 3; ++k)
    {
        list.refresh();
        list.saveSamplerPack ("A", k);
    }
    EXPECT_EQ (SamplerPackDef::savedPacks(), juce::StringArray ({ "A", "A(1)", "A(2)" }));
    EXPECT_EQ (recorder.changes, juce::StringArray ({ "A/0", "A(1)/1", "A(2)/2" }));
    for (const char* name : { "A", "A(1)", "A(2)" })
        EXPECT_EQ (*SamplerPackDef::savedRecord (name), list.SamplerArray_) << name;
    // Empty and blank names save nothing; a catalogue name is not numbered.
    for (const char* blank : { "", "   " })
    {
        list.refresh();
        list.saveSamplerPack (blank, 0);
    }
    EXPECT_EQ (SamplerPackDef::savedPacks().size(), 3);
    list.refresh();
    // Numbering looks at the saved names, not at the built-in ones, so a saved "909 Pack" can
    // stand beside the catalogue's.
    list.saveSamplerPack ("909 Pack", 0);
    EXPECT_EQ (SamplerPackDef::savedPacks(), juce::StringArray ({ "A", "A(1)", "A(2)", "909 Pack" }));

    // Renaming onto a saved name numbers it; the pack keeps its row and its
    // record moves. Blank or unchanged names keep the pack as it is.
    list.refresh();
    // "A", "A(1)" and "A(2)" are all taken, the last by the pack being renamed itself, so the next
    // free name is "A(3)". The pack's own old name counts as taken until the rename is done.
    list.renameSamplerPack ("A(2)", "A");
    EXPECT_EQ (SamplerPackDef::savedPacks(), juce::StringArray ({ "A", "A(1)", "A(3)", "909 Pack" }));
    EXPECT_FALSE (SamplerPackDef::savedRecord ("A(2)").has_value());
    EXPECT_EQ (*SamplerPackDef::savedRecord ("A(3)"), list.SamplerArray_);
    list.refresh();
    list.renameSamplerPack ("909 Pack", "B");
    EXPECT_EQ (SamplerPackDef::savedPacks()[3], "B");
    // Renaming "B" to "B" has to be caught before the numbering, which would otherwise find the
    // name taken and make it "B(1)".
    for (const char* unchanged : { "", " ", "B" })
    {
        list.refresh();
        list.renameSamplerPack ("B", unchanged);
        EXPECT_EQ (SamplerPackDef::savedPacks()[3], "B") << unchanged;
    }
    // Deleting the middle one tells its saved position; all of it is in
    // the settings file.
    list.refresh();
    list.deleteSamplerPack ("A(1)");
    // The index counts among the saved packs: "A(1)" is 1 there, although it would be 5 in the
    // combined list behind the four built-in packs.
    EXPECT_EQ (recorder.deletes, std::vector<int> { 1 });
    // The settings are written out and then read back, so the checks that follow see what is in
    // the file and not what was left in memory.
    ASSERT_TRUE (platform::UserDefaults::standard().synchronize());
    platform::UserDefaults::standard().reload();
    EXPECT_EQ (SamplerPackDef::savedPacks(), juce::StringArray ({ "A", "A(3)", "B" }));
    EXPECT_FALSE (SamplerPackDef::savedRecord ("A(1)").has_value());
    EXPECT_EQ (*SamplerPackDef::savedRecord ("A(3)"), list.SamplerArray_);
    EXPECT_EQ (*SamplerPackDef::savedRecord ("B"), list.SamplerArray_);
}

//==============================================================================
// The panels on the real engine.

TEST (SamplerPanelLive, FreshPanelsShowTheEssentialsPackAndAPressIsHeardAndLit)
{
    Live live;
    for (int d : { 1, 2 })
    {
        auto& panel = live.panel (d);
        EXPECT_EQ (panel.SamplerTitle_->getText(), "Essentials Pack") << d;
        EXPECT_EQ (panel.pads[0]->samplerName->getText(), "Clapsnare") << d;
        EXPECT_EQ (panel.pads[7]->samplerName->getText(), "Siren") << d;
        EXPECT_EQ (SamplerPackDef::deckPosition (d), 0);
        EXPECT_DOUBLE_EQ (panel.volume->getValue(), 1.0);
        EXPECT_FALSE (panel.isEditMode);
    }
    live.show (1);
    // Slot 0 is deck 1's first pad and slot 15 deck 2's last, so the wait covers both ends of the
    // sixteen.
    ASSERT_TRUE (live.renderUntil ([&] { return live.slotReady (0) && live.slotReady (15); }));

    // The press starts slot 0: the recording holds Clapsnare from its first
    // sound on, and the pad is lit while it plays, dark after.
    auto& pad = *live.panel (1).pads[0];
    EXPECT_FALSE (pad.isLit());
    std::vector<float> left;
    live.tap (*pad.SamplerButton);
    // The engine reports the clip as playing before the screen hears of it, so the clip and the
    // light are waited for in turn. Both waits add to the same recording, otherwise the start of
    // the sound would be missing from the comparison at the end.
    ASSERT_TRUE (live.renderUntil ([&] { return live.sampler().getPad (0)->isClipPlaying(); }, &left));
    ASSERT_TRUE (live.renderUntil ([&] { return pad.isLit(); }, &left));
    EXPECT_TRUE (live.sampler().getPad (0)->isClipPlaying());
    EXPECT_FALSE (live.panel (2).pads[0]->isLit());
    const auto shot = live.window->snapshot();
    // The point lies 0.4 of the height below the centre, which is nine tenths of the way down the
    // pad and still inside it. The pixel is made opaque before it is compared, so the colour alone
    // decides.
    const auto centre = pad.convertPointTo (pad.getBounds().getCentre().translated (0.0, pad.height() * 0.4), nullptr);
    EXPECT_EQ (shot.getPixelAt ((int) centre.x, (int) centre.y).withAlpha (1.0f), deck::SamplerPadView::onColor);
    live.rig.renderMs (600.0, &left);
    // A new sample in the slot stops the clip: the pad goes dark.
    postSlot ("Kick", 1, 0);
    ASSERT_TRUE (live.renderUntil ([&] { return ! pad.isLit(); }));
    EXPECT_FALSE (live.sampler().getPad (0)->isClipPlaying());
    const auto reference = readWav (SamplerPackDef::getSamplerFilePathInPack ("Clapsnare"));
    // Guards the comparison below: an unreadable or nearly empty reference file should fail here,
    // not as a poor match.
    ASSERT_GT (reference.size(), 10000u);
    EXPECT_GE (testkit::alignedCorrelation (left, reference), 0.95);
}

TEST (SamplerPanelLive, ASwappedSlotPlaysTheNewSample)
{
    Live live;
    std::vector<juce::NamedValueSet> told;
    // The vector's address serves as the observer's identity, and the callback writes into the
    // vector by reference. It therefore has to be removed by the same address before the vector
    // goes out of scope.
    platform::NotificationCenter::defaultCenter().addObserver (&told, "updateSamplerBtn2", nullptr,
                                                               [&told] (const platform::Notification& n) { told.push_back (n.userInfo); });
    postSlot ("Laser", 2, 2);
    postSlot ("Horn", 3, 0); // no such deck: ignored
    auto& panel = live.panel (2);
    EXPECT_EQ (panel.pads[2]->samplerName->getText(), "Laser");
    EXPECT_EQ (panel.SamplerTitle_->getText(), "Essentials Pack");
    EXPECT_EQ (live.panel (1).pads[2]->samplerName->getText(), "Drop FX");
    ASSERT_EQ (told.size(), 1u);
    // The panel's own notification counts pads from 1, so pad 2 in the posted message comes back
    // as 3. The deck number is the same in both.
    EXPECT_EQ ((int) told[0]["btn"], 3);
    EXPECT_EQ ((int) told[0]["deck"], 2);
    platform::NotificationCenter::defaultCenter().removeObserver (&told);

    // Pad 3 of deck 2 is slot 10.
    live.show (2);
    // Deck 2's slots follow the eight of deck 1, so its pad with index 2 is slot 8 + 2 = 10.
    ASSERT_TRUE (live.renderUntil ([&] { return live.slotReady (10); }));
    std::vector<float> left;
    live.tap (*panel.pads[2]->SamplerButton);
    ASSERT_TRUE (live.renderUntil ([&] { return panel.pads[2]->isLit(); }, &left));
    EXPECT_TRUE (live.sampler().getPad (10)->isClipPlaying());
    live.rig.renderMs (450.0, &left);
    EXPECT_GE (testkit::alignedCorrelation (left, readWav (SamplerPackDef::getSamplerFilePathInPack ("Laser"))), 0.95);
    // The sample that was in the slot before must match poorly; a good match with "Laser" alone
    // would not show that the two can be told apart.
    EXPECT_LT (testkit::alignedCorrelation (left, readWav (SamplerPackDef::getSamplerFilePathInPack ("Drop FX"))), 0.5);
}

TEST (SamplerPanelLive, APressOnASlotStillLoadingReturnsAtOnceAndPlaysWhenReady)
{
    Live live;
    live.show (1);
    auto& panel = live.panel (1);
    // A fresh load: the press comes before the engine has the clip.
    postSlot ("Kick", 1, 4);
    // The whole case rests on this: no blocks are rendered and no messages let through between the
    // post and the tap, so the clip cannot have arrived yet. If it had, the checks below would be
    // testing an ordinary press.
    ASSERT_FALSE (live.slotReady (4));
    const double before = ui::Clock::shared().now();
    live.tap (*panel.pads[4]->SamplerButton);
    // The shared clock moves when a test advances it, so an unchanged time shows that the press
    // did not wait by running the clock on.
    EXPECT_EQ (ui::Clock::shared().now(), before);
    EXPECT_FALSE (live.sampler().getPad (4)->isClipPlaying());
    EXPECT_TRUE (live.sampler().getPad (4)->isWaiting());
    // There is no second tap: the waiting pad has to start by itself once its clip is loaded.
    ASSERT_TRUE (live.renderUntil ([&] { return panel.pads[4]->isLit(); }));
    EXPECT_TRUE (live.sampler().getPad (4)->isClipPlaying());
}

TEST (SamplerPanelLive, APadGoesDarkAndSilentWhenItsSampleEndsWhileALoopPlaysOn)
{
    Live live;
    live.show (1);
    auto& panel = live.panel (1);
    ASSERT_TRUE (live.renderUntil ([&] { return live.slotReady (0) && live.slotReady (1); }));
    const auto peak = [] (const std::vector<float>& samples) {
        float most = 0.0f;
        for (auto x : samples)
            most = std::max (most, std::abs (x));
        return most;
    };
    const auto lengthMs = [] (const char* sample) {
        // Turns a sample count into milliseconds at 44100 samples a second; 22050 samples would
        // give 500 ms.
        return 1000.0 * (double) readWav (SamplerPackDef::getSamplerFilePathInPack (sample)).size() / 44100.0;
    };

    // Pad 2 as it was loaded (a one-shot): heard, lit, then after the
    // sample's length the engine reports it stopped, without more audio.
    auto& shot = *panel.pads[1];
    ASSERT_EQ (shot.samplerName->getText(), "Short Clapsnare");
    std::vector<float> left;
    live.tap (*shot.SamplerButton);
    ASSERT_TRUE (live.renderUntil ([&] { return shot.isLit(); }, &left));
    // The extra 50 ms carries the rendering safely past the end of the sample, so that the engine
    // has come to the stop it reports.
    live.rig.renderMs (lengthMs ("Short Clapsnare") + 50.0, &left);
    EXPECT_GE (testkit::alignedCorrelation (left, readWav (SamplerPackDef::getSamplerFilePathInPack ("Short Clapsnare"))), 0.95);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return ! shot.isLit(); }));
    EXPECT_FALSE (live.sampler().getPad (1)->isClipPlaying());
    std::vector<float> after;
    live.rig.renderMs (100.0, &after);
    // Exactly zero is asked for, not merely quiet: once the one-shot has ended nothing else may be
    // adding to the output.
    EXPECT_EQ (peak (after), 0.0f);

    // Pad 1 made a loop plays on past its end, lit and heard over a whole
    // pass.
    auto& loop = *panel.pads[0];
    // The mode is set on the pad's track before the tap, so the clip starts as a loop and is not
    // changed while playing.
    live.sampler().getPad (0)->getTrack()->setPlayMode (vqxfrm::kClipPlayModeLoop, 0);
    live.tap (*loop.SamplerButton);
    ASSERT_TRUE (live.renderUntil ([&] { return loop.isLit(); }));
    live.rig.renderMs (2.0 * lengthMs ("Clapsnare"));
    // Lets messages through after two full lengths have been rendered. A stop report still on its
    // way would otherwise go unnoticed and the pad would look lit for the wrong reason.
    testkit::pumpMessages (20);
    EXPECT_TRUE (loop.isLit());
    EXPECT_TRUE (live.sampler().getPad (0)->isClipPlaying());
    // The vector still holds the silent stretch from the one-shot above, so it is emptied before
    // the loop's pass is recorded.
    after.clear();
    live.rig.renderMs (lengthMs ("Clapsnare"), &after);
    EXPECT_GT (peak (after), 0.01f);
}

TEST (SamplerPanelLive, PlayStatesLightPadsAndCountUses)
{
    Live live;
    // The counters are kept in a file that starts as a copy of the bundled template, and its
    // folder has to exist before the copy.
    shell::TrackingManager::counterFile().getParentDirectory().createDirectory();
    juce::File (db::BundleFiles::getResourcesFolder().getChildFile (shell::TrackingManager::templateFileName))
        .copyFileTo (shell::TrackingManager::counterFile());
    auto& panel = live.panel (1);
    struct Row
    {
        int id, state;
        int pad;
        bool lit;
    };
    // Deck 1's pads answer to ids 23 to 30, so id 30 is pad 30 - 23 = 7. States 1 and 2 light the
    // pad and state 0 darkens it. The rows run in order on one panel, so each starts from the
    // lights the earlier ones left.
    for (const auto& row : { Row { 23, 1, 0, true }, Row { 30, 1, 7, true }, Row { 30, 2, 7, true }, Row { 30, 0, 7, false },
                             Row { 24, 1, 1, true }, Row { 99, 0, 0, false } })
    {
        panel.samplerState (row.id, row.state);
        EXPECT_EQ (panel.pads[(size_t) row.pad]->isLit(), row.lit) << row.id << " " << row.state;
    }
    // A pad showing "909 Rim" while the deck's pack is a saved one.
    const auto count = [] (const char* action, const char* label) {
        // A file that cannot be read becomes an empty value, and looking up a key that is not
        // there gives an empty value as well, so both read as a count of 0.
        const auto counters = platform::PropertyList::read (shell::TrackingManager::counterFile()).value_or (juce::var());
        return (int) counters["SAMPLER"][action][label];
    };
    const int essentials = count ("CLAPSNARE", "Essentials Pack");
    EXPECT_GE (essentials, 1);
    postSlot ("909 Rim", 1, 2);
    // The title is set by hand to a name outside the catalogue. The use on id 25, pad 2, is then
    // counted under "User Pack", although the sample itself belongs to the "909 Pack".
    panel.SamplerTitle_->setText ("My Pack");
    panel.samplerState (25, 1);
    EXPECT_EQ (count ("909RIM", "User Pack"), 1);
    EXPECT_EQ (count ("909RIM", "909 Pack"), 0);
}

TEST (SamplerPanelLive, LeavingEditModeWithChangedPadsAsksAndNoKeepsThem)
{
    Live live;
    auto& panel = live.panel (1);
    live.show (1);
    // Entering and leaving without a change asks nothing.
    live.tap (*panel.EditBtn_);
    EXPECT_TRUE (panel.isEditMode);
    EXPECT_FALSE (panel.SamplerPackBtn_->isHidden());
    EXPECT_FALSE (panel.pads[3]->replaceButton->isHidden());
    live.tap (*panel.EditBtn_);
    EXPECT_FALSE (panel.isEditMode);
    EXPECT_EQ (live.screen->presentedViewController(), nullptr);
    EXPECT_TRUE (panel.pads[3]->replaceButton->isHidden());

    live.tap (*panel.EditBtn_);
    postSlot ("Laser", 1, 1);
    live.tap (*panel.EditBtn_);
    auto* alert = dynamic_cast<ui::AlertController*> (live.screen->presentedViewController());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->message, shell::Texts::get ("CautionWithoutSaveNew"));
    live.tap (*alert->buttonFor (shell::Texts::get ("CommonButtunNo")));
    // Moving the clock on by a second lets the alert's closing finish before the panel is looked
    // at.
    ui::Clock::shared().advance (1.0);
    EXPECT_FALSE (panel.isEditMode);
    EXPECT_TRUE (panel.SamplerPackBtn_->isHidden());
    EXPECT_EQ (panel.pads[1]->samplerName->getText(), "Laser");
    EXPECT_EQ (panel.SamplerTitle_->getText(), "Essentials Pack");
}

TEST (SamplerPanelLive, SavingTheChangedPadsMakesThemTheDecksPackAfterARestart)
{
    {
        Live live;
        auto& panel = live.panel (1);
        live.show (1);
        live.tap (*panel.EditBtn_);
        postSlot ("Laser", 1, 1);
        live.tap (*panel.EditBtn_);
        auto* alert = dynamic_cast<ui::AlertController*> (live.screen->presentedViewController());
        ASSERT_NE (alert, nullptr);
        live.tap (*alert->buttonFor (shell::Texts::get ("CommonButtunYes")));
        ui::Clock::shared().advance (1.0);
        // The pop-up opens on its save page.
        auto* navigation = dynamic_cast<ui::NavigationController*> (live.screen->presentedViewController());
        ASSERT_NE (navigation, nullptr);
        auto* save = dynamic_cast<deck::SamplerPackNewSave*> (navigation->topViewController());
        ASSERT_NE (save, nullptr);
        // The value tells how the page was reached. It is 1 when it was opened by leaving edit
        // mode, and saving then closes the pop-up and ends the editing. It is 0 from the list's
        // save button further down, where saving goes back to the list.
        EXPECT_EQ (save->preOperation_, 1);
        EXPECT_TRUE (save->textField->getText().startsWith ("Sampler Pack 20"));
        save->textField->setText ("Mine");
        live.tap (*save->doneButton);
        ui::Clock::shared().advance (1.0);
        EXPECT_EQ (live.screen->presentedViewController(), nullptr);
        EXPECT_FALSE (panel.isEditMode);
        EXPECT_EQ (panel.SamplerTitle_->getText(), "Mine");
        // Positions count through the combined list: the four built-in packs take 0 to 3, so the
        // first saved pack is 4.
        EXPECT_EQ (SamplerPackDef::deckPosition (1), 4);
        EXPECT_EQ (SamplerPackDef::deckPosition (2), 0);
        ASSERT_TRUE (platform::UserDefaults::standard().synchronize());

        // The other deck chooses it from its pull-down.
        auto& other = live.panel (2);
        live.show (2);
        live.tap (*other.EditBtn_);
        other.btnPullDownDidPush();
        ui::Clock::shared().advance (1.0);
        auto* listNav = dynamic_cast<ui::NavigationController*> (live.screen->presentedViewController());
        ASSERT_NE (listNav, nullptr);
        auto* list = dynamic_cast<deck::PerformancePopupSamplerPackTableViewController*> (listNav->topViewController());
        ASSERT_NE (list, nullptr);
        EXPECT_EQ (list->SamplerPackArray_, juce::StringArray ({ "Essentials Pack", "909 Pack", "FX Pack", "Voice Pack", "Mine" }));
        // Deck 1 uses "Mine": no information button on its row.
        live.window->layoutIfNeeded();
        EXPECT_EQ (list->infoButtons.count (4), 0u);
        list->didSelectRow (*list->tableView, { 0, 4 });
        ui::Clock::shared().advance (1.0);
        EXPECT_EQ (live.screen->presentedViewController(), nullptr);
        EXPECT_EQ (other.SamplerTitle_->getText(), "Mine");
        EXPECT_EQ (other.pads[1]->samplerName->getText(), "Laser");
        EXPECT_EQ (SamplerPackDef::deckPosition (2), 4);

        // Deck 2 saves its pads as "Other" from the list's save button,
        // then renames it on its page: leaving the page renames it.
        other.btnPullDownDidPush();
        ui::Clock::shared().advance (1.0);
        listNav = dynamic_cast<ui::NavigationController*> (live.screen->presentedViewController());
        ASSERT_NE (listNav, nullptr);
        list = dynamic_cast<deck::PerformancePopupSamplerPackTableViewController*> (listNav->topViewController());
        live.tap (*list->saveButton);
        ui::Clock::shared().advance (1.0);
        auto* savePage = dynamic_cast<deck::SamplerPackNewSave*> (listNav->topViewController());
        ASSERT_NE (savePage, nullptr);
        EXPECT_EQ (savePage->preOperation_, 0);
        savePage->textField->setText ("Other");
        live.tap (*savePage->doneButton);
        ui::Clock::shared().advance (1.0);
        // The page was pushed on top of the list, so the list object is still the same one and the
        // pointer taken before remains good.
        ASSERT_EQ (listNav->topViewController(), list);
        EXPECT_EQ (SamplerPackDef::savedPacks(), juce::StringArray ({ "Mine", "Other" }));
        // Saving from the list also selects the new pack for the deck: 4 built-in packs plus saved
        // index 1 gives 5.
        EXPECT_EQ (SamplerPackDef::deckPosition (2), 5);
        live.window->layoutIfNeeded();
        // Deck 2's own pack has the checkmark; deck 1's pack no button.
        EXPECT_EQ (list->infoButtons.count (4), 0u);
        // Deck 2 has to leave "Other" first, because a pack in use has no information button and
        // so no way to its rename page. Choosing a row closes the pop-up, so the navigation and
        // list pointers are fetched anew after it is opened again.
        list->didSelectRow (*list->tableView, { 0, 0 });
        ui::Clock::shared().advance (1.0);
        other.btnPullDownDidPush();
        ui::Clock::shared().advance (1.0);
        listNav = dynamic_cast<ui::NavigationController*> (live.screen->presentedViewController());
        ASSERT_NE (listNav, nullptr);
        list = dynamic_cast<deck::PerformancePopupSamplerPackTableViewController*> (listNav->topViewController());
        live.window->layoutIfNeeded();
        ASSERT_EQ (list->infoButtons.count (5), 1u);
        live.tap (*list->infoButtons[5]);
        ui::Clock::shared().advance (1.0);
        auto* rename = dynamic_cast<deck::SamplerPackRename*> (listNav->topViewController());
        ASSERT_NE (rename, nullptr);
        EXPECT_EQ (rename->textField->getText(), "Other");
        // "Mine" is already taken by deck 1's pack, so the rename that happens on leaving the page
        // ends as "Mine(1)".
        rename->textField->setText ("Mine");
        live.tap (*listNav->backButton);
        ui::Clock::shared().advance (1.0);
        EXPECT_EQ (SamplerPackDef::savedPacks(), juce::StringArray ({ "Mine", "Mine(1)" }));
        EXPECT_EQ (list->SamplerPackArray_[5], "Mine(1)");
        list->closePopup();
        ui::Clock::shared().advance (1.0);

        // A new start reads the file: deck 1 shows "Mine" with "Laser" on
        // pad 2.
        ASSERT_TRUE (platform::UserDefaults::standard().synchronize());
        platform::UserDefaults::standard().reload();
        // A second panel on the same screen stands in for a new start: it builds itself from the
        // reloaded settings and takes nothing from the first panel. createView counts decks from
        // 0, so 0 is deck 1.
        auto fresh = std::make_shared<PerformanceSamplerView> (*live.screen);
        fresh->setFrame (panel.getFrame());
        fresh->createView (0);
        EXPECT_EQ (fresh->SamplerTitle_->getText(), "Mine");
        EXPECT_EQ (fresh->padNames(), juce::StringArray ({ "Clapsnare", "Laser", "Drop FX", "Horn", "Kick", "Hat", "Razer", "Siren" }));
    }
}

TEST (SamplerPanelLive, DeletingAPackMovesTheOtherDeckDownAndBadPositionsFallBack)
{
    Live live ([] (platform::UserDefaults& stored) {
        // Three names are stored without records. The combined list then has 4 + 3 = 7 entries,
        // positions 0 to 6, and the 9 below lies outside it.
        stored.setObject (juce::Array<juce::var> { "A", "B", "C" }, "SaveSamplerPacks");
        stored.setInteger (9, "DECK2_SAMPLERPACK"); // past the list
    });
    // A position past the list selects the first pack and is stored.
    EXPECT_EQ (live.panel (2).SamplerTitle_->getText(), "Essentials Pack");
    EXPECT_EQ (SamplerPackDef::deckPosition (2), 0);
    // A saved position whose record is missing falls back too (at build).
    for (const char* name : { "A", "B", "C" })
        SamplerPackDef::setSavedRecord (name, *SamplerPackDef::getSamplerListInPack ("Voice Pack"));
    // Position 6 is "C": four built-in packs, then "A" at 4, "B" at 5 and "C" at 6.
    SamplerPackDef::setDeckPosition (2, 6);
    // Deck 1 deletes "B" (saved position 1): deck 2 on "C" moves down.
    deck::PerformancePopupSamplerPackTableViewController list;
    // Deck 1's panel is the delegate and hears of the deletion, yet it is deck 2's stored position
    // that has to follow.
    list.sDelegate = &live.panel (1);
    list.refresh();
    list.deleteSamplerPack ("B");
    EXPECT_EQ (SamplerPackDef::savedPacks(), juce::StringArray ({ "A", "C" }));
    // "B" was at 5 and "C" at 6, so after the deletion "C" is at 5 and deck 2 still means the same
    // pack. Deck 1 at 0 lies before the gap and stays.
    EXPECT_EQ (SamplerPackDef::deckPosition (2), 5);
    EXPECT_EQ (SamplerPackDef::deckPosition (1), 0);
}

TEST (SamplerSlotChooser, MarksThePadsSampleAndPostsTheChoice)
{
    Live live;
    auto& panel = live.panel (2);
    live.show (2);
    postSlot ("909 Rim", 2, 2);
    std::vector<juce::NamedValueSet> posted;
    // The observer is added after the slot was set up above, so that message is not among those
    // counted and whatever arrives comes from the chooser.
    platform::NotificationCenter::defaultCenter().addObserver (&posted, "UpdateSampler", nullptr,
                                                               [&posted] (const platform::Notification& n) { posted.push_back (n.userInfo); });
    // Cancel posts nothing.
    live.tap (*panel.EditBtn_);
    live.tap (*panel.pads[2]->replaceButton);
    auto* navigation = dynamic_cast<ui::NavigationController*> (live.screen->presentedViewController());
    ASSERT_NE (navigation, nullptr);
    auto* level1 = dynamic_cast<deck::PerformancePopupSamplerTableViewController*> (navigation->topViewController());
    ASSERT_NE (level1, nullptr);
    EXPECT_EQ (level1->packOfSelectSampler, "909 Pack");
    ui::Clock::shared().advance (1.0);
    live.window->layoutIfNeeded();
    for (int row = 0; row < 4; ++row)
    {
        auto* cell = level1->tableView->cellForRow ({ 0, row });
        ASSERT_NE (cell, nullptr);
        EXPECT_TRUE (level1->isExistNextAtIndexPath (row));
        // The pad holds "909 Rim", so of the four packs the mark belongs on row 1, "909 Pack", and
        // on no other row.
        EXPECT_EQ (cell->textLabel->getTextColour() == deck::PerformancePopupSamplerTableViewController::markColour, row == 1) << row;
    }
    live.tap (*level1->cancelButton);
    ui::Clock::shared().advance (1.0);
    EXPECT_EQ (live.screen->presentedViewController(), nullptr);
    EXPECT_TRUE (posted.empty());

    // "FX Pack", then "Laser" for pad 3 of deck 2.
    live.tap (*panel.pads[2]->replaceButton);
    // Cancelling closed the first chooser, so the pop-up and its first page are looked up again
    // and the earlier pointers are not reused.
    navigation = dynamic_cast<ui::NavigationController*> (live.screen->presentedViewController());
    ASSERT_NE (navigation, nullptr);
    level1 = dynamic_cast<deck::PerformancePopupSamplerTableViewController*> (navigation->topViewController());
    level1->didSelectRow (*level1->tableView, { 0, 2 });
    ui::Clock::shared().advance (1.0);
    auto* level2 = dynamic_cast<deck::PerformancePopupSamplerTableViewController*> (navigation->topViewController());
    ASSERT_NE (level2, nullptr);
    EXPECT_EQ (level2->depth, 2);
    EXPECT_EQ (level2->data[4], "Laser");
    ui::Clock::shared().advance (1.0);
    live.window->layoutIfNeeded();
    // The pad's sample is in another pack, so no row of "FX Pack" may carry a checkmark.
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ (level2->tableView->cellForRow ({ 0, row })->accessoryType, ui::TableViewCell::Accessory::none) << row;
    level2->didSelectRow (*level2->tableView, { 0, 4 });
    // Choosing a row does not post at once: the message goes out while the clock is moved on and
    // the pop-up closes. Code that relies on the choice must not expect it straight after the
    // selection.
    EXPECT_TRUE (posted.empty());
    ui::Clock::shared().advance (1.0);
    EXPECT_EQ (live.screen->presentedViewController(), nullptr);
    ASSERT_EQ (posted.size(), 1u);
    EXPECT_EQ (posted[0]["sampler"].toString(), "Laser");
    EXPECT_EQ ((int) posted[0]["deck"], 2);
    EXPECT_EQ ((int) posted[0]["btn"], 2);
    EXPECT_EQ (panel.pads[2]->samplerName->getText(), "Laser");
    platform::NotificationCenter::defaultCenter().removeObserver (&posted);
}
