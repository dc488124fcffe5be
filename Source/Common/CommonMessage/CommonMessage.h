#pragma once

#include "Message.h"

#include <cstdint>

namespace common
{

// A command of this system's family: which receiver family and handler it is
// for (kind), the command code within the kind, and two arguments. Created
// with new for every post; owned by the framework's queue once posted (freed
// after delivery), or by a CommonMessageQueue once pushed (then by the
// consumer that pops it). Receivers read code, value and param as their low
// 32 bits.
class CommonMessage : public Message
{
public:
    explicit CommonMessage (std::int32_t messageKind = 0, std::int64_t messageCode = 0,
                            std::int64_t messageValue = 0, std::int64_t messageParam = 0) noexcept
        : kind (messageKind), code (messageCode), value (messageValue), param (messageParam)
    {
    }

    std::int32_t kind;
    std::int64_t code;
    std::int64_t value;
    std::int64_t param;
};

} // namespace common
