#pragma once

#include "CommonMessage.h"
#include "MessageListener.h"

namespace common
{

// A listener for CommonMessages: messages of another family, or of this
// family but not CommonMessages, are ignored. Message thread.
class CommonMessageReceiver : public MessageListener
{
public:
    void receiveMessage (Message& message) override;

    // Receives one CommonMessage; the default ignores it.
    virtual void handleCommonMessage (CommonMessage&) {}
};

} // namespace common
