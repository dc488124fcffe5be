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

bool SlipOffTransport::triggerPlay (IControlClient* client, int position)
{
    auto* stretch = liveStretch (core, "triggerPlay");
    return stretch != nullptr && stretch->reqPlay (client, position == DjPlayerCore::kNoPlayPosition ? StretchBehavior::kKeepPosition : position, 0);
}

bool SlipOffTransport::triggerPause (IControlClient* client)
{
    auto* stretch = liveStretch (core, "triggerPause");
    return stretch != nullptr && stretch->reqPause (client);
}

bool SlipOffTransport::triggerScratch (IControlClient* client, bool touching, float speed, bool exitBackCue)
{
    auto* stretch = liveStretch (core, "triggerScratch");
    return stretch != nullptr && stretch->reqScratch (client, touching, speed, exitBackCue);
}

bool SlipOffTransport::triggerStopScratch (IControlClient* client, bool flag)
{
    auto* stretch = liveStretch (core, "triggerStopScratch");
    return stretch != nullptr && stretch->reqStopScratch (client, flag);
}

bool SlipOffTransport::triggerBackToCurrentCue (IControlClient* client, bool keepPlaying)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("triggerBackToCurrentCue");
        return false;
    }
    return dispatcher->reqBackToCurrentCue (client, keepPlaying, true);
}

bool SlipOffTransport::triggerReverse (IControlClient* client, bool forward)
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

    return core.queueRequest<doTriggerReverseTask> ([&] { core.doSetPlayDirection (client, forward); }, core, client, forward);
}

bool SlipOffTransport::reqSetBaseTempoRatio (IControlClient*, float ratioDifference)
{
    auto* stretch = liveStretch (core, "reqSetBaseTempoRatio");
    return stretch != nullptr && stretch->reqSetBaseTempoRatio (ratioDifference, false);
}

} // namespace vqxfrm
