#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

// Whoever issues a deck command: a UI player, a controller, or a behaviour
// acting on its own deck. Passed with every command and echoed in the
// notifications the command causes, so listeners can tell their own changes
// from others'.
class IControlClient : public virtual ExistenceConfirmable
{
public:
    virtual ~IControlClient() = default;

    // A fixed text naming the client's class (for diagnostics).
    virtual const char* getClientName() const { return ""; }
};

} // namespace vqxfrm
