#pragma once

#include <string>

namespace beatport
{

struct json;

// The paging fields of a reply page: links relative to the API base URL,
// the item count, the page size, the page number and the page count.
struct PagingFields
{
    std::string next, previous;
    bool hasNext = false, hasPrevious = false;
    int count = 0, per_page = 0, page = 0, pages = 0;

    // Reads the fields of a reply's top-level object (keys in any case).
    static PagingFields parse (const json* root, const std::string& baseUrl);

    // A link made relative to the base URL (with or without its scheme).
    static std::string relativise (const std::string& link, const std::string& baseUrl);
    // "N/M" or "N": page and page count (0 when absent).
    static void split_page (const char* text, int& page, int& pages);
    // Pages of `count` items by `perPage` (0 for a size of 0, or too many).
    static int page_count (long long count, long long perPage);
    // The query status of a reply status, as the playlist pages use it.
    static int status_of (int replyStatus);
};

} // namespace beatport
