// Feeds arbitrary bytes to the paging readers of the partner client: the
// paging fields of a reply, the page text splitter and the link
// relativiser (the first line is the base URL, the rest the text).

#include "Source/partner-client/Json.h"
#include "Source/partner-client/PagingFields.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string input (reinterpret_cast<const char*> (data), size);
    const auto newline = input.find ('\n');
    const std::string base = newline == std::string::npos ? std::string ("https://api.example.test/v4") : input.substr (0, newline);
    const std::string text = newline == std::string::npos ? input : input.substr (newline + 1);

    beatport::json_unique_ptr root (beatport::json_parse (text.c_str()));
    const auto fields = beatport::PagingFields::parse (root.get(), base);
    if (fields.per_page > fields.count && fields.count >= 0)
    {
        std::fprintf (stderr, "partner paging fuzzer: per_page above count\n");
        std::abort();
    }
    int page = 0, pages = 0;
    beatport::PagingFields::split_page (text.c_str(), page, pages);
    const auto relative = beatport::PagingFields::relativise (text, base);
    if (relative.size() > 128)
    {
        std::fprintf (stderr, "partner paging fuzzer: a link longer than its limit\n");
        std::abort();
    }
    return 0;
}
