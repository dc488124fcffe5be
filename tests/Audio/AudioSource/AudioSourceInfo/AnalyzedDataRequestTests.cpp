// The analysed-data request as an analysis manager runs it: stored data is
// delivered by the manager, otherwise an immediate group answers the listener
// at once and the track is queued for analysis (unless of the kind never
// analysed). The manager is a double: nothing in the system installs one.
#include "Source/Audio/AudioSource/AudioSourceInfo/AnalyzedDataRequest.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IAudioAnalysisListener.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IAudioAnalysisManager.h"

#include "support/LivenessDamage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Stands in for the manager and records what the request asks of it. The stored flag sets the
// answer of hasAnalyzedData and so decides which way execute goes.
class RequestManagerDouble : public vqxfrm::IAudioAnalysisManager
{
public:
    std::int32_t requestAnalysisData (vqxfrm::AnalysisRequest*) override { return 0; }
    // Keeps the bare pointer, so the test can tell that execute passed its argument through
    // unchanged.
    void deliverAnalyzedData (vqxfrm::AnalysisRequest*, void* argument) override { delivered.push_back (argument); }
    void queueAnalysis (const AudioID& track) override { queued.push_back (track.uniqueId); }
    std::int32_t hasAnalyzedData (const vqxfrm::AnalysisRequest&) override { return stored ? 1 : 0; }
    void follow (vqxfrm::IAudioAnalysisListener*, const AudioID&) override {}
    void stopFollowing (vqxfrm::IAudioAnalysisListener*, const AudioID&) override {}

    bool stored = false;
    std::vector<void*> delivered;
    std::vector<std::int64_t> queued;
};

// Records each answer under the tag it came with. The data is copied, so it can be examined after
// the call has returned.
class RequestListenerDouble : public vqxfrm::IAudioAnalysisListener
{
public:
    void notifyAnalyzedData (std::int32_t id, const vqxfrm::AudioAnalyzedData& data) override
    {
        ids.push_back (id);
        last = data;
    }
    void notifyAnalyzedDataUpdated (const vqxfrm::AudioAnalyzedData&) override {}

    std::vector<std::int32_t> ids;
    vqxfrm::AudioAnalyzedData last;
};

TEST (AnalyzedDataRequest, AnswersFromTheStoreOrAtOnceAndQueuesTheTrack)
{
    struct Case
    {
        const char* what;
        // The first three choose the path: data in the store, an immediate gain group, or an
        // immediate group 0. The last makes the listener count as gone.
        bool stored, gainImmediate, otherImmediate, deadListener;
        std::int32_t kind;
        // Expected after the first run: 2 when stored data was delivered, 1 when the track was
        // queued, 0 when neither happened, even if the listener was answered.
        std::int32_t state;
        std::size_t delivered, notified, queued;
        bool gainPresent;
    };
    int argument = 0;
    // In "gain at once" nothing is stored, so the manager delivers nothing, the listener is told
    // once with gain present, and the track is queued once, which gives state 1. In "stored data"
    // the gain group is immediate too, yet the listener hears nothing from the request, as the
    // store comes first.
    for (const auto& c : { Case { "stored data", true, true, false, false, 0, 2, 1, 0, 0, false },
                           Case { "gain at once", false, true, false, false, 0, 1, 0, 1, 1, true },
                           Case { "another group at once", false, false, true, false, 0, 1, 0, 1, 1, false },
                           Case { "nothing at once", false, false, false, false, 0, 1, 0, 0, 1, false },
                           Case { "never analysed kind", false, true, false, false, 0x30002, 0, 0, 1, 0, true },
                           Case { "dead listener", false, true, false, true, 0, 1, 0, 0, 1, false } })
    {
        SCOPED_TRACE (c.what);
        RequestManagerDouble manager;
        manager.stored = c.stored;
        RequestListenerDouble listener;
        vqxfrm::AnalyzedDataRequest request;
        request.listener = &listener;
        request.track = { 1, 99, c.kind };
        request.listenerTag = 12;
        request.groups[vqxfrm::AnalyzedDataRequest::kGainGroup].immediate = c.gainImmediate;
        request.groups[0].immediate = c.otherImmediate;
        // Done after the request has been given the pointer, so execute has to notice the damage
        // itself. It skips the answer but still queues the track.
        if (c.deadListener)
            testkit::damageLivenessWord (&listener);

        request.execute (&manager, &argument);
        EXPECT_EQ (request.state, c.state);
        EXPECT_EQ (manager.delivered.size(), c.delivered);
        if (c.delivered > 0)
        {
            EXPECT_EQ (manager.delivered.front(), &argument);
        }
        EXPECT_EQ (manager.queued.size(), c.queued);
        // Asserted, as front() on an empty list below would be undefined.
        ASSERT_EQ (listener.ids.size(), c.notified);
        if (c.notified > 0)
        {
            EXPECT_EQ (listener.ids.front(), 12);
            EXPECT_EQ (listener.last.track.uniqueId, 99);
            EXPECT_FLOAT_EQ (listener.last.progress, 100.0f);
            EXPECT_EQ (listener.last.gainPresent, c.gainPresent);
            // The immediate answer reports full progress and may mark gain as present, but it
            // carries no gain object, so a listener can't rely on the flag alone.
            EXPECT_EQ (listener.last.gainInfo.get(), nullptr);
        }

        // A second run queues nothing more.
        request.execute (&manager, &argument);
        // The count is compared with that of the first run: a track queued once stays at 1, and
        // one that was never queued stays at 0.
        EXPECT_EQ (manager.queued.size(), c.queued);
    }

    // Without a manager nothing happens.
    RequestListenerDouble listener;
    vqxfrm::AnalyzedDataRequest request;
    request.listener = &listener;
    // Would bring an immediate answer if there were a manager, so the empty list below shows that
    // the null manager stops execute before the listener is reached.
    request.groups[vqxfrm::AnalyzedDataRequest::kGainGroup].immediate = true;
    request.execute (nullptr, nullptr);
    EXPECT_EQ (request.state, vqxfrm::AnalysisRequest::kNew);
    EXPECT_TRUE (listener.ids.empty());
}

} // namespace
