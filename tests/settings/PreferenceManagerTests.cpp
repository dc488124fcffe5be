#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/settings/PreferenceItems.h"
#include "Source/settings/PreferenceManager.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
const juce::String kFennickPad = juce::String::fromUTF8 ("KZT-FENNICK\xe3\x80\x80PAD");

// The application's settings file in a folder of the test's own: a fresh
// installation.
struct FreshInstall
{
    FreshInstall() { platform::UserDefaults::setStandardFile (file()); }
    ~FreshInstall() { platform::UserDefaults::setStandardFile ({}); }
    juce::File file() const { return folder.file ("UserDefaults.json"); }
    // What a restarted program reads from the file.
    juce::var stored (const juce::String& key) const
    {
        platform::UserDefaults restarted (file());
        return restarted.objectForKey (key);
    }
    testkit::TemporaryFolder folder;
};

enum class Kind { boolean, integer, real };

bool isKind (const juce::var& value, Kind kind)
{
    switch (kind)
    {
        case Kind::boolean: return value.isBool();
        case Kind::integer: return value.isInt() || value.isInt64();
        case Kind::real: return value.isDouble();
    }
    return false;
}
} // namespace

TEST (PreferenceManager, AFreshInstallReadsEveryDefaultAndThenStoresItWithItsKind)
{
    FreshInstall install;
    auto& m = PreferenceManager::sharedManager();
    struct Case
    {
        const char* title;
        int (*read) (PreferenceManager&);
        int expected;
        Kind stored;
        double storedValue;
    };
    const Case cases[] = {
        { "Audio Split", [] (PreferenceManager& p) { return (int) p.isOnAudioSplit(); }, 0, Kind::boolean, 0 },
        { "Auto Gain", [] (PreferenceManager& p) { return (int) p.isOnEQAutoGain(); }, 1, Kind::boolean, 1 },
        { "Quantize Size", [] (PreferenceManager& p) { return p.quantizeSize(); }, 2, Kind::integer, 2 },
        { "Cross Fader Curve", [] (PreferenceManager& p) { return p.crossfaderCurve(); }, 1, Kind::integer, 1 },
        { "Cue Point Jump", [] (PreferenceManager& p) { return (int) p.isOnDeckCuePointJump(); }, 0, Kind::boolean, 0 },
        { "Auto Cue", [] (PreferenceManager& p) { return (int) p.isAutoCue(); }, 1, Kind::boolean, 1 },
        { "EQ Parameter Reset", [] (PreferenceManager& p) { return (int) p.isOnEQParameterReset(); }, 0, Kind::boolean, 0 },
        { "Load Lock", [] (PreferenceManager& p) { return (int) p.isOnDeckLoadLock(); }, 0, Kind::boolean, 0 },
        { "Tempo Detection Range", [] (PreferenceManager& p) { return p.tempoDetectionRange(); }, 1, Kind::integer, 1 },
        { "PlayTime", [] (PreferenceManager& p) { return p.deckPlayTime(); }, 0, Kind::real, 0.0 },
        { "StopTime", [] (PreferenceManager& p) { return p.deckStopTime(); }, 1, Kind::real, 1.0 },
        { "RecordFormat", [] (PreferenceManager& p) { return p.recordFormat(); }, 0, Kind::integer, 0 },
        { "Unit", [] (PreferenceManager& p) { return p.countUnit(); }, 0, Kind::integer, 0 },
        { "Sync", [] (PreferenceManager& p) { return p.pointSync(); }, 0, Kind::integer, 0 },
        { "Cover Art Mode", [] (PreferenceManager& p) { return (int) p.isOnCoverArtMode(); }, 1, Kind::boolean, 1 },
        { "Jog Animation", [] (PreferenceManager& p) { return (int) p.isOnJogAnimation(); }, 1, Kind::boolean, 1 },
        { "Wave Color", [] (PreferenceManager& p) { return p.waveColor(); }, 0, Kind::integer, 0 },
        { "iCloud", [] (PreferenceManager& p) { return (int) p.isOniCloudHideMode(); }, 1, Kind::boolean, 1 },
        { "KZT-FENNICK\xe3\x80\x80PAD", [] (PreferenceManager& p) { return (int) p.inShowKZTpopup(); }, 1, Kind::boolean, 1 },
        { "KZT-Tiko 4 CFX", [] (PreferenceManager& p) { return (int) p.isOnCFX(); }, 1, Kind::integer, 1 },
        { "BackSpinLength", [] (PreferenceManager& p) { return p.djKZTFennickBack(); }, 1, Kind::integer, 1 },
        { "Demo Mode", [] (PreferenceManager& p) { return p.djKZTFennickDemoMode(); }, 3, Kind::integer, 3 },
    };
    for (const auto& c : cases)
    {
        const auto title = juce::String::fromUTF8 (c.title);
        EXPECT_TRUE (install.stored (title).isVoid()) << c.title;
        EXPECT_EQ (c.read (m), c.expected) << c.title;
        const auto stored = install.stored (title);
        EXPECT_TRUE (isKind (stored, c.stored)) << c.title << ": " << juce::JSON::toString (stored);
        EXPECT_EQ ((double) stored, c.storedValue) << c.title;
    }
    EXPECT_TRUE (m.isOnEQTrim());
}

TEST (PreferenceManager, ATitleWithoutAnItemReadsAsNothingAndStoresNothing)
{
    FreshInstall install;
    auto& m = PreferenceManager::sharedManager();
    for (const char* title : { "No Such Setting", "Audio", "", "KZT-FENNICK PAD" })
    {
        EXPECT_TRUE (m.savedValue (title).isVoid()) << title;
        EXPECT_FALSE (m.boolValue (title)) << title;
        EXPECT_EQ (m.intValue (title), 0) << title;
        EXPECT_EQ (m.doubleValue (title), 0.0) << title;
        EXPECT_FALSE (m.setValue (title, 1)) << title;
        EXPECT_TRUE (install.stored (title).isVoid()) << title;
    }
    EXPECT_FALSE (install.file().exists()) << "nothing was written";
}

TEST (PreferenceManager, StoredValuesReadByTheirItemsRules)
{
    FreshInstall install;
    auto& m = PreferenceManager::sharedManager();
    auto& defaults = platform::UserDefaults::standard();
    struct Case
    {
        const char* title;
        juce::var stored;
        int expected;
    };
    const Case cases[] = {
        { "StopTime", 1.0, 1 },               // the untouched double default
        { "StopTime", 4, 4 },                 // a chosen integer
        { "PlayTime", 6.0, 6 },
        { "Quantize Size", 4, 4 },
        { "Quantize Size", 5, 2 },            // none of its choices: the default
        { "Quantize Size", -1, 2 },
        { "Quantize Size", "3", 2 },          // not a number
        { "Demo Mode", 4, 3 },
        { "Wave Color", juce::var (true), 1 }, // a boolean number is a number
        { "KZT-Tiko 4 CFX", 0, 0 },
        { "KZT-Tiko 4 CFX", 1, 1 },
        { "KZT-Tiko 4 CFX", "on", 1 },        // not a number: the default (on)
        { "Audio Split", juce::var (true), 1 },
        { "Audio Split", "yes", 0 },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (defaults.setObject (c.stored, c.title));
        EXPECT_EQ (m.intValue (c.title), c.expected) << c.title << " " << juce::JSON::toString (c.stored);
        EXPECT_EQ (install.stored (c.title), c.stored) << "the stored value is left as it is";
    }
}

TEST (PreferenceManager, SetValueStoresSwitchesAsBooleansAndChoicesAsIntegersUnderTheExactTitle)
{
    FreshInstall install;
    auto& m = PreferenceManager::sharedManager();
    ASSERT_TRUE (m.setValue ("Quantize Size", 3));
    ASSERT_TRUE (m.setValue ("Auto Cue", 0));
    ASSERT_TRUE (m.setValue ("KZT-Tiko 4 CFX", 0));
    ASSERT_TRUE (m.setValue (kFennickPad, 0));
    EXPECT_FALSE (m.setValue ("Quantize Size", 7));
    EXPECT_FALSE (m.setValue ("Headphone Volume", 1)) << "a slider stores nothing";
    EXPECT_FALSE (m.setValue ("FAQ", 1));

    EXPECT_EQ (install.stored ("Quantize Size"), juce::var (3));
    EXPECT_TRUE (install.stored ("Quantize Size").isInt());
    EXPECT_TRUE (install.stored ("Auto Cue").isBool());
    EXPECT_TRUE (install.stored ("KZT-Tiko 4 CFX").isBool());
    EXPECT_FALSE (m.isOnCFX());
    EXPECT_TRUE (install.stored (kFennickPad).isBool());
    EXPECT_TRUE (install.stored ("KZT-FENNICK PAD").isVoid());
    EXPECT_FALSE (m.inShowKZTpopup());
    EXPECT_TRUE (install.stored ("Headphone Volume").isVoid());
    // The title's bytes reach the file unchanged (the ideographic space
    // written as UTF-8 or as its escape).
    const auto text = install.file().loadFileAsString();
    EXPECT_TRUE (text.contains (kFennickPad) || text.contains ("KZT-FENNICK\\u3000PAD")) << text;
}

TEST (PreferenceManager, ResetToDefaultsRemovesTheStoredValues)
{
    FreshInstall install;
    auto& m = PreferenceManager::sharedManager();
    ASSERT_TRUE (m.setValue ("Quantize Size", 4));
    m.resetToDefaults();
    EXPECT_TRUE (install.stored ("Quantize Size").isVoid());
    EXPECT_EQ (m.quantizeSize(), 2);
}

TEST (PreferenceManager, MenusFollowTheConnectedController)
{
    auto& m = PreferenceManager::sharedManager();
    EXPECT_EQ (m.preferenceCategorys (false), juce::StringArray ("Audio", "Detail", "BluetoothLE", "Tutorial", "Information", "Account"));
    EXPECT_EQ (m.preferenceCategorys (true).size(), 7);
    EXPECT_EQ (m.preferenceCategorys (true)[4], "Controller");

    struct Case
    {
        int type;
        std::size_t sections;
        bool eqReset;
        juce::String last;
    };
    for (const auto& c : { Case { 0, 15, true, "Unit" }, Case { 4, 15, true, "Unit" }, Case { 1, 14, false, "Unit" },
                           Case { 2, 14, false, "Unit" }, Case { 3, 15, false, kFennickPad } })
    {
        m.updatePreferenceGeneral (c.type);
        const auto detail = m.preferenceMenus()["Detail"];
        EXPECT_EQ (detail.size(), c.sections) << c.type;
        bool hasReset = false;
        for (const auto& section : detail)
            hasReset = hasReset || section.contains ("EQ Parameter Reset");
        EXPECT_EQ (hasReset, c.eqReset) << c.type;
        ASSERT_FALSE (detail.empty());
        EXPECT_EQ (detail.back()[0], c.last) << c.type;
    }

    m.updatePreferenceController (3);
    EXPECT_EQ (m.preferenceMenus()["Controller"][0][0], "BackSpinLength");
    m.updatePreferenceController (2);
    EXPECT_EQ (m.preferenceMenus()["Controller"][0][0], "BackSpinLength") << "type 2 leaves it";
    m.updatePreferenceController (1);
    EXPECT_EQ (m.preferenceMenus()["Controller"][0][0], "KZT-Tiko 4 CFX");
    const auto audio = m.preferenceMenus()["Audio"];
    ASSERT_EQ (audio.size(), 3u);
    EXPECT_EQ (audio[2], juce::StringArray ("Audio Split", "Headphone Volume", "Cue/Master ratio", "AudioDeviceSetup"));
}

TEST (PreferenceManager, OnlyTheTwoControllersAreRememberedOnceConnected)
{
    FreshInstall install;
    auto& m = PreferenceManager::sharedManager();
    EXPECT_FALSE (m.containConnectedDevice ("KZT-Tiko4"));
    m.updateConnectedDevice ("KZT-Tiko3");
    EXPECT_FALSE (install.file().exists());
    EXPECT_FALSE (m.containConnectedDevice ("KZT-Tiko3"));
    m.updateConnectedDevice ("KZT-Tiko4");
    EXPECT_TRUE (m.containConnectedDevice ("KZT-Tiko4"));
    EXPECT_FALSE (m.containConnectedDevice ("KZT-410"));
    EXPECT_EQ (install.stored ("DeviceHistoryKZTTiko4"), juce::var (true));
}

TEST (PreferenceItems, TheTableHoldsEveryItemWithItsThirteenKeys)
{
    const auto& titles = PreferenceItems::titles();
    ASSERT_EQ (titles.size(), 43);
    EXPECT_EQ (titles[0], "Auto Gain");
    EXPECT_EQ (titles[13], "EQ Parameter Reset");
    EXPECT_EQ (titles[42], "SoundCloud");
    for (const auto& title : titles)
    {
        auto* record = PreferenceItems::item (title).getDynamicObject();
        ASSERT_NE (record, nullptr) << title;
        EXPECT_EQ (record->getProperties().size(), 13) << title;
    }
    for (const auto& key : PreferenceItems::categoryKeys())
    {
        auto* record = PreferenceItems::item (key).getDynamicObject();
        ASSERT_NE (record, nullptr) << key;
        EXPECT_EQ (record->getProperties().size(), 1) << key;
    }

    struct Case
    {
        const char* title;
        const char* key;
        juce::var expected;
    };
    const Case cases[] = {
        { "PlayTime", "DefaultValue", 0.0 },
        { "StopTime", "DefaultValue", 1.0 },
        { "Headphone Volume", "DefaultValue", juce::var (false) },
        { "KZT-Tiko 4 CFX", "DefaultValue", 1 },
        { "Demo Mode", "DefaultValue", 3 },
        { "Quantize Size", "DefaultValue", 2 },
        { "EQ Parameter Reset", "DefaultValue", juce::var (false) },
        { "EQ Parameter Reset", "UIComponentType", "UISwitch" },
        { "EQ Parameter Reset", "FooterHeight", 22.0 },
        { "Audio Split", "FooterHeight", 85.0 },
        { "Headphone Volume", "RowHeight", 71.0 },
        { "Beatport", "CellTitle", "Beatport" },
        { "MixCloud", "CellTitle", "Mixcloud" },
        { "Sync", "CellStyle", 1 },
        { "Firmware Update for KZT-Tiko4", "ValueType", "string" },
        { "FAQ", "CellTextColor", juce::Colour (0, 122, 255).toString() },
        { "Auto Gain", "CellTextColor", juce::Colours::black.toString() },
    };
    for (const auto& c : cases)
    {
        const auto value = PreferenceItems::item (c.title)[c.key];
        EXPECT_EQ (value, c.expected) << c.title << " " << c.key;
        EXPECT_EQ (value.isDouble(), c.expected.isDouble()) << c.title << " " << c.key;
        EXPECT_EQ (value.isBool(), c.expected.isBool()) << c.title << " " << c.key;
    }

    EXPECT_EQ (PreferenceItems::item ("Quantize Size")["ValueList"].getDynamicObject()->getProperties().size(), 5);
    EXPECT_EQ (PreferenceItems::item ("StopTime")["ValueList"].getDynamicObject()->getProperties().size(), 7);
    EXPECT_EQ (PreferenceItems::item ("Sync")["ValueList"]["1"], juce::var ("HOT CUE"));
    EXPECT_EQ (PreferenceItems::item ("Headphone Volume")["ValueList"]["minimum"], juce::var (-1.0));
    EXPECT_EQ (PreferenceItems::item ("Hints Tiko4")["ValueList"]["6"], juce::var ("SettingHintTiko7"));
    EXPECT_EQ (PreferenceItems::item ("OtherApps Link3")["CellImage"][0], juce::var ("icon_app_zqmrec"));
    EXPECT_TRUE (PreferenceItems::item (kFennickPad).isObject());
    EXPECT_TRUE (PreferenceItems::item ("No Such Setting").isVoid());
}

constexpr int kWriterSteps = 1000;
constexpr const char* kWriterFileVariable = "DJ_SETTINGS_WRITER_FILE";

// The writer of the test below, run in a process of its own (this program
// started again with this case alone): from the step after the one the file
// holds, sets a value and then "step" to the step number, 1,000 steps in
// all, each change written through at once. It says "ready" once it has read
// the file.
TEST (PreferenceStore, DISABLED_WriterSetsValuesInALoop)
{
    const char* path = std::getenv (kWriterFileVariable);
    ASSERT_NE (path, nullptr);
    platform::UserDefaults store (juce::File (juce::String::fromUTF8 (path)));
    const auto from = store.objectForKey ("step").isVoid() ? 0 : (int) store.integerForKey ("step") + 1;
    std::fputs ("\nready\n", stdout);
    std::fflush (stdout);
    for (int step = from; step < kWriterSteps; ++step)
    {
        store.setInteger (step, "value" + juce::String (step % 200));
        store.setInteger (step, "step");
    }
}

namespace
{
// Starts the writer over `file`; its standard output comes through `output`.
pid_t startWriter (const juce::File& file, int& output)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back (*entry);
    environment.push_back (std::string (kWriterFileVariable) + "=" + file.getFullPathName().toStdString());
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back (entry.data());
    envp.push_back (nullptr);
    const std::string self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();

    int fds[2];
    if (::pipe (fds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::dup2 (fds[1], 1);
        ::close (fds[0]);
        ::close (fds[1]);
        ::execle (self.c_str(), self.c_str(), "--gtest_filter=PreferenceStore.DISABLED_WriterSetsValuesInALoop",
                  "--gtest_also_run_disabled_tests", (char*) nullptr, envp.data());
        ::_exit (127);
    }
    ::close (fds[1]);
    output = fds[0];
    return child;
}

// Reads the child's output until it says "ready" (false when it ended first).
bool waitUntilReady (int output)
{
    std::string seen;
    char buffer[256];
    for (;;)
    {
        const auto got = ::read (output, buffer, sizeof (buffer));
        if (got <= 0)
            return false;
        seen.append (buffer, (std::size_t) got);
        if (seen.find ("\nready\n") != std::string::npos)
            return true;
    }
}
} // namespace

// The writer is killed at a random moment of its loop, 20 times; every start
// reads a whole file that holds a prefix of the loop, and goes on from there.
TEST (PreferenceStore, AKilledWriterLeavesAWholeFileHoldingAPrefixOfItsChanges)
{
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("UserDefaults.json");
    std::mt19937 random (82);
    int reached = -1;
    for (int run = 0; run < 20; ++run)
    {
        int output = -1;
        const pid_t child = startWriter (file, output);
        ASSERT_GT (child, 0);
        const bool ready = waitUntilReady (output);
        if (ready)
            ::usleep ((useconds_t) std::uniform_int_distribution<int> (0, 40000) (random));
        ::kill (child, SIGKILL);
        ::close (output);
        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (ready || reached == kWriterSteps - 1) << "run " << run << ": the writer did not start";

        platform::UserDefaults restarted (file);
        const auto step = restarted.objectForKey ("step");
        EXPECT_TRUE (restarted.loadProblem().isEmpty()) << "run " << run << ": " << restarted.loadProblem();
        if (step.isVoid())
        {
            EXPECT_EQ (reached, -1) << "run " << run << ": a later run never loses what an earlier one wrote";
            continue;
        }
        const int last = (int) step;
        EXPECT_GE (last, reached) << "run " << run;
        reached = last;
        // Every value of the prefix is there; "step" is written after its
        // value, so the value of the next step may be there too.
        for (int k = 0; k < 200; ++k)
        {
            const int newest = last - ((last - k) % 200 + 200) % 200;
            const auto value = restarted.objectForKey ("value" + juce::String (k));
            if (newest < 0)
                EXPECT_TRUE (value.isVoid() || (int) value == last + 1) << "run " << run << " value" << k;
            else
                EXPECT_TRUE ((int) value == newest || ((int) value == newest + 200 && newest + 200 == last + 1))
                    << "run " << run << " value" << k << " " << (int) value << " at step " << last;
        }
    }
    EXPECT_GT (reached, 0) << "the writers got somewhere";
    RecordProperty ("reached", reached);
}

TEST (PreferenceStore, ATruncatedSettingsFileIsMovedAsideAndTheProgramStartsWithDefaults)
{
    FreshInstall install;
    auto& m = PreferenceManager::sharedManager();
    ASSERT_TRUE (m.setValue ("Quantize Size", 4));
    juce::MemoryBlock whole;
    ASSERT_TRUE (install.file().loadFileAsData (whole));
    const juce::MemoryBlock truncated (whole.getData(), whole.getSize() / 2);
    ASSERT_TRUE (install.file().replaceWithData (truncated.getData(), truncated.getSize()));
    platform::UserDefaults::setStandardFile (install.file()); // the next start

    EXPECT_EQ (m.quantizeSize(), 2);
    const auto aside = install.folder.file ("UserDefaults.json.unreadable");
    juce::MemoryBlock kept;
    EXPECT_TRUE (aside.loadFileAsData (kept));
    EXPECT_EQ (kept, truncated);
    EXPECT_TRUE (platform::UserDefaults::standard().loadProblem().contains (aside.getFullPathName()));
    EXPECT_EQ (install.stored ("Quantize Size"), juce::var (2)) << "a new file with the default";
}
