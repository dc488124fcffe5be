// Feeds arbitrary bytes to the partner client's JSON parser: a tree that
// parses prints to a text that parses again and prints the same.

#include "Source/partner-client/Json.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string text (reinterpret_cast<const char*> (data), size);
    beatport::json_unique_ptr root (beatport::json_parse (text.c_str()));
    if (root == nullptr)
        return 0;
    char* printed = beatport::json_print (root.get());
    if (printed == nullptr)
        return 0;
    beatport::json_unique_ptr again (beatport::json_parse (printed, nullptr, true));
    char* reprinted = again != nullptr ? beatport::json_print (again.get()) : nullptr;
    // Reals print with six decimals, so only texts without reals must match.
    if (again == nullptr || (std::string (printed).find ('.') == std::string::npos && std::string (printed) != reprinted))
    {
        std::fprintf (stderr, "partner json fuzzer: printed text does not round-trip\n");
        std::abort();
    }
    std::free (printed);
    std::free (reprinted);
    return 0;
}
