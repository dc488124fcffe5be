#include "SlipOffTransport.h"

#include "Cue/CueBehaveDispatcher.h"
#include "Stretch/StretchBehavior.h"

#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{

namespace
{
StretchBehavior* liveStretch (DjPlayerCore& core, const char* method)
{
    auto* stretch = core.getStretchBehavior();
    if (ExistenceConfirmable::confirm (stretch))
        return stretch;
    ::vqxfrm::CheckMessage::report (__FILE__, method);
    return nullptr;
}
} // namespace

void SlipOffTransport::triggerPlay (IControlClient* client, int position)
{
    if (auto* stretch = liveStretch (core, "triggerPlay"))
        stretch->reqPlay (client, position == DjPlayerCore::kNoPlayPosition ? StretchBehavior::kKeepPosition : position, 0);
}

void SlipOffTransport::triggerPause (IControlClient* client)
{
    if (auto* stretch = liveStretch (core, "triggerPause"))
        stretch->reqPause (client);
}

void SlipOffTransport::triggerScratch (IControlClient* client, float speed)
{
    if (auto* stretch = liveStretch (core, "triggerScratch"))
        stretch->reqScratch (client, true, speed, true);
}

void SlipOffTransport::triggerStopScratch (IControlClient* client, bool flag)
{
    if (auto* stretch = liveStretch (core, "triggerStopScratch"))
        stretch->reqStopScratch (client, flag);
}

void SlipOffTransport::triggerBackToCurrentCue (IControlClient* client, bool keepPlaying)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("triggerBackToCurrentCue");
        return;
    }
    dispatcher->reqBackToCurrentCue (client, keepPlaying, true);
}

void SlipOffTransport::triggerReverse (IControlClient* client, bool forward)
{
    class doTriggerReverseTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doTriggerReverseTask (DjPlayerCore& c, IControlClient* cl, bool f) noexcept : core (c), client (cl), forward (f) {}
        void execute (const Float2*, Float2*, int) override { core.doSetPlayDirection (client, forward); }

    private:
        DjPlayerCore& core;
        IControlClient* client;
        bool forward;
    };

    core.queueRequest<doTriggerReverseTask> ([&] { core.doSetPlayDirection (client, forward); }, core, client, forward);
}

void SlipOffTransport::reqSetBaseTempoRatio (IControlClient*, float ratioDifference)
{
    if (auto* stretch = liveStretch (core, "reqSetBaseTempoRatio"))
        stretch->reqSetBaseTempoRatio (ratioDifference, false);
}

} // namespace vqxfrm
