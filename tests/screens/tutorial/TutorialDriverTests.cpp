// The tutorial's driver without a deck screen: control ranges, the range
// notifications, the dump check; the snapshot of the settings a run changes,
// restored at the end and after a run the process did not live to end.

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/screens/tutorial/TutorialSettingsSnapshot.h"
#include "Source/screens/tutorial/Tutorialhelper.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using tutorial::Tutorialhelper;
using tutorial::TutorialSettingsSnapshot;

namespace
{
// Every notification of the given names, with its "value" (-1 for none).
struct Heard
{
    explicit Heard (juce::StringArray namesIn) : names (std::move (namesIn))
    {
        for (const auto& name : names)
            platform::NotificationCenter::defaultCenter().addObserver (this, name, nullptr, [this] (const platform::Notification& n) {
                const auto* value = n.userInfo.getVarPointer (Tutorialhelper::kValueKey);
                posts.add (n.name + "=" + (value == nullptr ? juce::String ("-") : ((bool) *value ? "1" : "0")));
            });
    }
    ~Heard() { platform::NotificationCenter::defaultCenter().removeObserver (this); }
    juce::String take()
    {
        const auto text = posts.joinIntoString (" ");
        posts.clear();
        return text;
    }
    juce::StringArray names, posts;
};

const juce::StringArray kRangeNames { "NotificationCntlChFader_1", "NotificationCntlChFader_2", "NotificationCntlChFUp_2",
                                      "NotificationCntlChFDown_1", "NotificationCntlChF",       "NotificationCntlEQHigh_1",
                                      "NotificationCntlFilter_1",  "NotificationCntlTempo_2",  "NotificationCntlCompDump" };

struct Settings : ::testing::Test
{
    Settings() { platform::UserDefaults::setStandardFile (folder.file ("defaults.json")); }
    ~Settings() override { platform::UserDefaults::setStandardFile ({}); }
    testkit::TemporaryFolder folder;
};
} // namespace

// Where each control's target lies, by the range flags; the edges are the
// single-precision sums against the limits.
TEST (TutorialDriver, RangesByControlAndFlag)
{
    struct Case
    {
        const char* flag;
        int id;
        float position;
        bool inRange;
    };
    const Case cases[] = {
        { "", 5, 0.8f, false },   { "", 5, 0.81f, true },    { "", 5, 1.0f, true },
        { "", 6, -0.8f, true },   { "", 6, -0.79f, false },  { "up", 6, 0.8f, false },
        { "up", 6, 0.9f, true },  { "down", 5, -0.8f, true }, { "down", 5, 1.0f, false },
        { "", 7, 0.05f, true },   { "", 12, -0.05f, true },  { "", 9, 0.0501f, false },
        { "", 0, 0.0f, true },    { "", 1, -0.06f, false },  { "", 2, 0.15f, true },
        { "", 2, -0.16f, false }, { "left", 2, -0.95f, true }, { "left", 2, 0.0f, false },
        { "right", 2, 0.95f, true }, { "right", 2, 0.85f, false }, { "", 16, 0.05f, true },
        { "over", 17, 0.2f, true }, { "over", 17, 0.05f, false }, { "high", 16, 0.95f, true },
        { "high", 16, 0.0f, false }, { "", 3, 0.0f, false },  { "", 15, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        Tutorialhelper driver (nullptr);
        const juce::String flag (c.flag);
        driver.chk_chFader2_up = flag == "up";
        driver.chk_chFader1_down = flag == "down";
        driver.chk_CrossFader_left = flag == "left";
        driver.chk_CrossFader_right = flag == "right";
        driver.chk_Filter_Over = flag == "over";
        driver.chk_Filter_High = flag == "high";
        driver.setCtrlValUpd (c.id, c.position);
        std::vector<bool> all;
        for (const auto& group : { driver.getChFaderData(), driver.getEQData(), driver.getFilterData(), driver.getTempoData(),
                                   driver.getCrossFaderData() })
            all.insert (all.end(), group.begin(), group.end());
        EXPECT_EQ (std::count (all.begin(), all.end(), true), c.inRange ? 1 : 0) << c.flag << " " << c.id << " " << c.position;
    }
}

// One notification when a control enters its range and one when it leaves;
// the very first report posts even out of range; the deck-2 fader's name
// follows its flag; an unwatched id posts nothing.
TEST (TutorialDriver, PostsOncePerEntryAndExit)
{
    Heard heard (kRangeNames);
    Tutorialhelper driver (nullptr);
    driver.setCtrlValUpd (3, 1.0f);
    EXPECT_EQ (heard.take(), "");
    for (float x = -1.0f; x <= 1.0f; x += 0.25f)
        driver.setCtrlValUpd (5, x);
    EXPECT_EQ (heard.take(), "NotificationCntlChFader_1=0 NotificationCntlChFader_1=1");
    driver.setCtrlValUpd (5, 0.95f);
    driver.setCtrlValUpd (5, 0.5f);
    driver.setCtrlValUpd (5, -1.0f);
    EXPECT_EQ (heard.take(), "NotificationCntlChFader_1=0");

    driver.setCtrlValUpd (6, -1.0f); // a first report of its own counts only in range
    EXPECT_EQ (heard.take(), "NotificationCntlChFader_2=1");
    driver.chk_chFader2_up = true;
    driver.setCtrlValUpd (6, -1.0f); // a flag change alone does not judge again
    driver.setCtrlValUpd (6, -0.5f);
    driver.setCtrlValUpd (6, 1.0f);
    EXPECT_EQ (heard.take(), "NotificationCntlChFUp_2=0 NotificationCntlChFUp_2=1");
    driver.setCtrlValUpd (7, 0.3f); // never in range before: no change
    driver.setCtrlValUpd (7, 0.0f);
    EXPECT_EQ (heard.take(), "NotificationCntlEQHigh_1=1");
}

// The dump check waits for every control of the selected groups, posts
// "NotificationCntlCompDump" once and disarms; a start with no group never
// completes; the end keeps the range flags.
TEST (TutorialDriver, DumpCheckCompletesOnceForTheSelectedGroups)
{
    Heard heard ({ "NotificationCntlCompDump" });
    Tutorialhelper driver (nullptr);
    driver.chk_CrossFader_left = true;
    driver.dumpCheck_Start();
    EXPECT_FALSE (driver.chk_CrossFader_left);
    driver.chk_ChFader = driver.chk_CrossFader = true;
    driver.chk_CrossFader_left = true;
    driver.setCtrlValUpd (5, 1.0f);
    driver.setCtrlValUpd (2, -1.0f);
    driver.setCtrlValUpd (7, 0.0f);
    EXPECT_EQ (heard.take(), "");
    driver.setCtrlValUpd (6, -1.0f);
    EXPECT_EQ (heard.take(), "NotificationCntlCompDump=-");
    EXPECT_FALSE (driver.isDumpCheckArmed());
    EXPECT_FALSE (driver.chk_ChFader || driver.chk_CrossFader);
    EXPECT_TRUE (driver.chk_CrossFader_left);
    driver.setCtrlValUpd (6, -1.0f);
    driver.setCtrlValUpd (5, 0.9f);
    EXPECT_EQ (heard.take(), "");
    EXPECT_EQ (driver.getCrossFaderData(), std::vector<bool> { true });

    driver.dumpCheck_Start();
    for (const int id : { 0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17 })
        driver.setCtrlValUpd (id, 0.0f);
    EXPECT_EQ (heard.take(), "");
    EXPECT_TRUE (driver.isDumpCheckArmed());
}

// A lesson's quantize goes back as the user had it, 0 (off) included.
TEST_F (Settings, LessonQuantizeComesBackAsTheUserHadIt)
{
    auto& defaults = platform::UserDefaults::standard();
    for (const int user : { 0, 1, 3 })
    {
        defaults.setInteger (user, TutorialSettingsSnapshot::kQuantizeKey);
        Tutorialhelper driver (nullptr);
        driver.setQuantize (4);
        EXPECT_EQ (defaults.integerForKey (TutorialSettingsSnapshot::kQuantizeKey), 4);
        driver.resetQuantize();
        EXPECT_EQ (defaults.integerForKey (TutorialSettingsSnapshot::kQuantizeKey), user);
    }
}

// The end of a run puts back every setting it saved, a missing one as
// missing; without a snapshot nothing changes.
TEST_F (Settings, TheEndRestoresTheSnapshot)
{
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_FALSE (TutorialSettingsSnapshot::restore());
    defaults.setInteger (0, "Quantize Size");
    defaults.setObject (juce::JSON::parse ("{\"1\": 3}"), "DECK1_FX_PAD");
    TutorialSettingsSnapshot::take();
    EXPECT_TRUE (TutorialSettingsSnapshot::isHeld());
    defaults.setInteger (4, "Quantize Size");
    defaults.setObject (juce::JSON::parse ("{\"1\": 9}"), "DECK1_FX_PAD");
    defaults.setInteger (7, "DECK1_XY_CFX");
    defaults.setBool (true, "Audio Split");
    Heard heard ({ "PreferenceNotificationQuantizeSizeChanged", "PreferenceNotificationAudioSplitChanged" });
    EXPECT_TRUE (TutorialSettingsSnapshot::restore());
    EXPECT_EQ (defaults.integerForKey ("Quantize Size"), 0);
    EXPECT_EQ (juce::JSON::toString (defaults.objectForKey ("DECK1_FX_PAD"), true), "{\"1\": 3}");
    EXPECT_TRUE (defaults.objectForKey ("DECK1_XY_CFX").isVoid());
    EXPECT_TRUE (defaults.objectForKey ("Audio Split").isVoid());
    // Each setting put back is announced once; the rest post nothing.
    EXPECT_EQ (heard.take(), "PreferenceNotificationQuantizeSizeChanged=- PreferenceNotificationAudioSplitChanged=-");
    EXPECT_FALSE (TutorialSettingsSnapshot::isHeld());
}

// A run killed mid-lesson (a child process, SIGKILLed after changing the
// settings) leaves its snapshot; the next start restores it before saving
// anew.
TEST_F (Settings, ARunKilledMidLessonIsPutRightAtTheNextStart)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger (0, "Quantize Size");
    defaults.setObject (juce::JSON::parse ("{\"1\": 3}"), "DECK1_FX_PAD");
    const pid_t child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        TutorialSettingsSnapshot::take();
        defaults.setInteger (4, "Quantize Size");
        defaults.setObject (juce::JSON::parse ("{\"1\": 9}"), "DECK1_FX_PAD");
        raise (SIGKILL);
        _exit (0);
    }
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL);
    defaults.reload();
    EXPECT_EQ (defaults.integerForKey ("Quantize Size"), 4);
    ASSERT_TRUE (TutorialSettingsSnapshot::isHeld());

    TutorialSettingsSnapshot::take();
    EXPECT_EQ (defaults.integerForKey ("Quantize Size"), 0);
    EXPECT_EQ (juce::JSON::toString (defaults.objectForKey ("DECK1_FX_PAD"), true), "{\"1\": 3}");
    EXPECT_TRUE (TutorialSettingsSnapshot::isHeld());
    TutorialSettingsSnapshot::restore();
    EXPECT_EQ (defaults.integerForKey ("Quantize Size"), 0);
}
