#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vqxfrm
{

// Failed liveness, pointer and argument checks are reported here as
// "<source file> - <method>" and the operation takes its neutral path.
//
// Reporting is real-time safe: the audio thread only stores two pointers to
// string literals into a fixed lock-free ring; the text is composed when a
// reader (a test, a log pump on the message thread) drains the ring.
class CheckMessage
{
public:
    // Records one failed check. `sourceFile` is normally __FILE__; only the
    // part after the last '/' (and before the extension) is shown.
    static void report (const char* sourceFile, const char* method) noexcept;

    // Composes the text of one record without touching the ring.
    static std::string compose (const char* sourceFile, const char* method);

    // Drains every record reported since the last call, oldest first.
    // Call from one thread at a time (not the audio thread).
    static std::vector<std::string> drain();

    // Number of reports lost because the ring was full.
    static std::uint64_t droppedCount() noexcept;
};

} // namespace vqxfrm

// Reports a failed check of the current source file and the given method.
#define VQX_CHECK_FAILED(method) ::vqxfrm::CheckMessage::report (__FILE__, method)
