/*
 * Forwards play and tempo requests to the deck's stretch behaviour, which is fetched and checked
 * anew on each call rather than kept.
 */
#include "SlipOffTransport.h"

#include "Stretch/StretchBehavior.h"

#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{

namespace
{
// A failed check is reported under the caller's name and gives nullptr, which both requests turn
// into false.
StretchBehavior* liveStretch (DjPlayerCore& core, const char* method)
{
    auto* stretch = core.getStretchBehavior();
    if (ExistenceConfirmable::confirm (stretch))
        return stretch;
    ::vqxfrm::CheckMessage::report (__FILE__, method);
    return nullptr;
}
} // namespace

bool SlipOffTransport::onPlayWithSyncReq (IControlClient* client)
{
    auto* stretch = liveStretch (core, "onPlayWithSyncReq");
    return stretch != nullptr && stretch->reqPlay (client, StretchBehavior::kKeepPosition, 0);
}

// The client goes unused, as the stretch behaviour's tempo request is not passed one.
bool SlipOffTransport::reqSetBaseTempoRatio (IControlClient*, float ratioDifference)
{
    auto* stretch = liveStretch (core, "reqSetBaseTempoRatio");
    return stretch != nullptr && stretch->reqSetBaseTempoRatio (ratioDifference, false);
}

} // namespace vqxfrm
