// Settings outlive the program: a value set in one run of the application is
// read by the next, and the engine's bridge applies it when it starts.

#include "EngineTestRig.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/DJSystemFunction/Script/EngineSession.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/settings/PreferenceManager.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>

namespace
{
testkit::ToolRun runScript (const testkit::TemporaryFolder& folder, const std::string& script)
{
    const auto file = folder.file ("settings-script.txt");
    file.replaceWithText (script);
    return testkit::runTool (BRENMARDJ_PATH, { "--audio-device", "null", "--script", file.getFullPathName() }, 60000);
}
} // namespace

TEST (SessionSettings, ASettingSetInOneRunIsReadByTheNextAndAppliedByTheBridge)
{
    testkit::TemporaryFolder folder;
    // The program and this test share the settings file of the test's
    // configuration folder.
    const auto settings = platform::UserDefaults::standardFile();
    ASSERT_FALSE (settings.exists()) << settings.getFullPathName();

    const auto first = runScript (folder, "pref Quantize Size\npref Quantize Size 3\nquit\n");
    ASSERT_EQ (first.exitCode, 0) << first.output;
    EXPECT_NE (first.output.find ("ok Quantize Size 2"), std::string::npos) << "a fresh install reads the default\n" << first.output;
    EXPECT_NE (first.output.find ("ok Quantize Size 3"), std::string::npos) << first.output;

    const auto second = runScript (folder, "pref Quantize Size\nquit\n");
    ASSERT_EQ (second.exitCode, 0) << second.output;
    EXPECT_NE (second.output.find ("ok Quantize Size 3"), std::string::npos) << second.output;
    EXPECT_EQ (second.output.find ("ok Quantize Size 2"), std::string::npos) << second.output;

    // A third start, here: the model reads 3 and the bridge's decks quantise
    // to half a beat.
    EXPECT_EQ (PreferenceManager::sharedManager().quantizeSize(), 3);
    enginetest::EngineRig rig (256, true, true);
    vqxfrm::EngineSession session (*djengine::DjEngineIF::getInstance());
    for (int deck = 0; deck < 2; ++deck)
    {
        auto* player = session.getBridge()->getPlayer (deck);
        ASSERT_NE (player, nullptr);
        ASSERT_NE (player->getState(), nullptr);
        const auto unit = player->getState()->getQuantizeUnit();
        EXPECT_EQ (unit.numerator, 1) << deck;
        EXPECT_EQ (unit.denominator, 2) << deck;
    }
    session.releaseBridge();
}

TEST (SessionSettings, ASettingSetBesideARunningProgramIsNotWrittenBackByIt)
{
    testkit::TemporaryFolder folder;
    ASSERT_FALSE (platform::UserDefaults::standardFile().exists());
    // This process stands for the running window: it read the settings
    // (Auto Gain on by default) before the command changed one.
    auto& running = PreferenceManager::sharedManager();
    EXPECT_TRUE (running.isOnEQAutoGain());

    const auto set = runScript (folder, "pref Auto Gain 0\npref Auto Gain\nquit\n");
    ASSERT_EQ (set.exitCode, 0) << set.output;
    EXPECT_NE (set.output.find ("ok Auto Gain 0\nok Auto Gain 0"), std::string::npos) << set.output;

    // The running program changes another setting: the file keeps the
    // command's change, and the running program reads it too.
    EXPECT_TRUE (running.setValue ("Load Lock", 1));
    EXPECT_FALSE (running.isOnEQAutoGain());
    const auto read = runScript (folder, "pref Auto Gain\npref Load Lock\npref Quantize Size 7\npref Nothing 1\nquit\n");
    ASSERT_EQ (read.exitCode, 0) << read.output;
    EXPECT_NE (read.output.find ("ok Auto Gain 0\nok Load Lock 1\n"), std::string::npos) << read.output;
    EXPECT_NE (read.output.find ("error: 7 is not a value of \"Quantize Size\""), std::string::npos) << read.output;
    EXPECT_NE (read.output.find ("error: no setting \"Nothing\""), std::string::npos) << read.output;
    EXPECT_EQ (running.quantizeSize(), 2);
}

TEST (SessionStatus, EndsWithTheSelectedTransitionEffect)
{
    testkit::TemporaryFolder folder;
    platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
    {
        enginetest::EngineRig rig (256, true, true);
        vqxfrm::EngineSession session (*djengine::DjEngineIF::getInstance());
        // The fields before it keep their form: the late blocks, then the effect.
        const auto endsWith = [&session] (const std::string& tail) {
            const auto status = session.execute ("status");
            const auto late = status.find (" late blocks, ");
            return late != std::string::npos && status.size() >= tail.size()
                && status.compare (status.size() - tail.size(), tail.size(), tail) == 0;
        };
        // The transition effect, then each deck's beat effect: off, at its
        // layer's step in beats.
        const auto beats = [&session] {
            const auto status = session.execute ("status");
            const auto at = status.find ("; beat fx 1 ");
            return at == std::string::npos ? std::string() : status.substr (at);
        };
        const auto tail = beats();
        EXPECT_FALSE (tail.empty()) << session.execute ("status");
        EXPECT_NE (tail.find ("fx 1 off "), std::string::npos) << tail;
        EXPECT_NE (tail.find (", 2 off "), std::string::npos) << tail;
        EXPECT_EQ (session.execute ("transition 7"), "ok transition 7");
        EXPECT_TRUE (endsWith ("ms; transition 7" + tail)) << session.execute ("status");
        EXPECT_EQ (session.execute ("transition -1"), "ok transition -1");
        EXPECT_TRUE (endsWith ("; transition -1" + tail)) << session.execute ("status");
        session.releaseBridge();
    }
    platform::UserDefaults::setStandardFile ({});
}
