// The application's engine on the null output with real-time scheduling:
// the audio thread's policy, a refusal that leaves the engine rendering, and
// the late blocks the device counts, as `status` shows them.

#include "Source/engine/DjEngineIF.h"
#include "Source/DJSystemFunction/Script/EngineSession.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_TimeStretchFGPR.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/AudioUnit/LateBlockCounter.h"
#include "Source/Platform/Foundation/RealtimeScheduling.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace
{
// Waits (20 s at most, however busy the machine) until `done` holds.
bool eventually (const std::function<bool()>& done)
{
    for (int i = 0; i < 20000 && ! done(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return done();
}

// The late blocks a `status` reply shows (-1 when it shows none).
long lateBlocksIn (const std::string& status)
{
    const auto end = status.find (" late blocks");
    if (end == std::string::npos)
        return -1;
    const auto start = status.rfind (' ', end - 1);
    return std::stol (status.substr (start + 1, end - start - 1));
}

// The engine facade on the null output, as the application runs it.
class NullOutputEngine
{
public:
    NullOutputEngine()
    {
        platform::AudioPlatform::useNullOutput();
        engine = djengine::DjEngineIF::getInstance();
        if (engine != nullptr)
            session = std::make_unique<vqxfrm::EngineSession> (*engine);
    }

    ~NullOutputEngine()
    {
        if (engine != nullptr)
        {
            engine->getSystem()->stopDevice();
            session->releaseBridge();
            engine->getSystem()->releaseNodes();
        }
        session.reset();
        djengine::DjEngineIF::deleteInstance();
        platform::AudioPlatform::useOffline (nullptr, nullptr);
        platform::RealtimeScheduling::refuseForTesting (false);
        platform::RealtimeScheduling::disable();
    }

    bool renders()
    {
        const auto before = session->getRenderedFrames();
        return eventually ([&] { return session->getRenderedFrames() > before; });
    }

    djengine::DjEngineIF* engine = nullptr;
    std::unique_ptr<vqxfrm::EngineSession> session;
};

int policyOf (pthread_t thread, int& priority)
{
    int policy = -1;
    sched_param param {};
    pthread_getschedparam (thread, &policy, &param);
    priority = param.sched_priority;
    return policy;
}
} // namespace

TEST (RealtimeEngine, AudioThreadAndStretchWorkersRunAtFifoWhereAllowed)
{
    const auto report = platform::RealtimeScheduling::enable();
    NullOutputEngine rig;
    ASSERT_NE (rig.session, nullptr);
    ASSERT_TRUE (rig.renders());
    if (! report.granted)
        GTEST_SKIP() << "this process may not use real-time scheduling: " << report.line;

    EXPECT_EQ (platform::RealtimeScheduling::audioThreadPolicy(), SCHED_FIFO);
    EXPECT_EQ (report.priority, platform::RealtimeScheduling::audioPriority());

    // A stretch worker started now runs one step below the audio thread.
    dsp::TimeStretchFGPR stretcher;
    int priority = 0;
    EXPECT_TRUE (eventually ([&] { return policyOf ((pthread_t) stretcher.getThreadId(), priority) == SCHED_FIFO; }));
    EXPECT_EQ (priority, report.priority - 1);
}

TEST (RealtimeEngine, ARefusalIsReportedAndTheEngineStillRenders)
{
    platform::RealtimeScheduling::refuseForTesting (true);
    const auto report = platform::RealtimeScheduling::enable();
    EXPECT_FALSE (report.granted);
    EXPECT_NE (report.line.find ("refused"), std::string::npos) << report.line;
    EXPECT_NE (report.line.find ("/etc/security/limits.d/"), std::string::npos) << report.line;

    NullOutputEngine rig;
    ASSERT_NE (rig.session, nullptr);
    EXPECT_TRUE (rig.renders());
    EXPECT_EQ (platform::RealtimeScheduling::audioThreadPolicy(), SCHED_OTHER);
}

TEST (RealtimeEngine, StatusShowsABlockTheRenderStalledPastItsDeadline)
{
    NullOutputEngine rig;
    ASSERT_NE (rig.session, nullptr);
    ASSERT_TRUE (rig.renders());

    auto& counter = platform::LateBlockCounter::device();
    const auto before = counter.read();
    const auto shownBefore = lateBlocksIn (rig.session->execute ("status"));
    EXPECT_GE (shownBefore, 0);
    // Longer than any block the null output renders.
    counter.stallNextBlockForTesting (400);
    ASSERT_TRUE (eventually ([&] { return counter.read().overruns > before.overruns; }));

    const auto status = rig.session->execute ("status");
    EXPECT_GT (lateBlocksIn (status), shownBefore) << status;
    EXPECT_NE (status.find ("longer than a block"), std::string::npos) << status;
    EXPECT_TRUE (rig.renders());
}

// A command the engine never carries out (its device stopped, no block
// comes) fails only once both bounds have passed: its time on the settle
// clock and its looks, so a machine too busy to look often is not taken for
// an engine that failed, nor a fast one for a slow one.
TEST (RealtimeEngine, ACommandNeverCarriedOutFailsOnlyAfterItsTimeAndItsLooks)
{
    NullOutputEngine rig;
    ASSERT_NE (rig.session, nullptr);
    ASSERT_TRUE (rig.renders());
    double now = 1000.0;
    rig.session->setSettleClock ([&now] { return now; });
    rig.engine->getSystem()->stopDevice();

    struct Case
    {
        const char* what;
        double msBeforeLooking; // the clock moved before the looks
        int looksFirst;         // looks that must all answer "not yet"
        double msAfterwards;    // then the clock moves this far
        int looksToFail;        // and the failure comes on this look
    };
    const Case cases[] = {
        { "time over at once: the looks still count up", 31000.0, 2999, 0.0, 1 },
        { "looks over at once: the time still runs", 0.0, 5000, 29999.0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::string reply = rig.session->execute ("deck1 pause");
        ASSERT_EQ (reply.rfind ("ok", 0), 0u) << reply;
        now += c.msBeforeLooking;
        for (int i = 0; i < c.looksFirst; ++i)
            ASSERT_FALSE (rig.session->settle (reply)) << "look " << i + 1;
        now += c.msAfterwards;
        if (c.looksToFail == 0)
        {
            // One millisecond short of the bound: still waiting.
            EXPECT_FALSE (rig.session->settle (reply));
            now += 1.0;
        }
        else
        {
            for (int i = 1; i < c.looksToFail; ++i)
                ASSERT_FALSE (rig.session->settle (reply));
        }
        ASSERT_TRUE (rig.session->settle (reply));
        EXPECT_EQ (reply, "error: the engine did not carry the command out within 30 s");
    }
}
