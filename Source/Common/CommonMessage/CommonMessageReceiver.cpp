#include "CommonMessageReceiver.h"

namespace common
{

void CommonMessageReceiver::receiveMessage (Message& message)
{
    if (message.tag != Message::kFamilyTag)
        return;

    // The tag marks the family; a plain Message carries it too, so the type
    // is confirmed before the fields of a CommonMessage are read.
    if (auto* command = dynamic_cast<CommonMessage*> (&message))
        handleCommonMessage (*command);
}

} // namespace common
