/*
 * Reads the paging part of a reply into plain values and maps reply statuses to query statuses.
 * parse goes through the typed JSON lookups, so a missing or wrongly typed field keeps its default
 * of empty, false or 0. The texts are copied, so the tree may be freed afterwards.
 */
#include "PagingFields.h"

#include "Json.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace beatport
{

namespace
{
// Text without digits gives 0. Values stop at INT_MAX or its negative, so split_page can narrow
// the result to int.
long long readDecimal (const char* text, const char* end)
{
    while (text < end && (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v'))
        ++text;
    bool negative = false;
    if (text < end && (*text == '+' || *text == '-'))
        negative = *text++ == '-';
    long long value = 0;
    while (text < end && *text >= '0' && *text <= '9')
    {
        if (value < INT_MAX)
            value = value * 10 + (*text - '0');
        ++text;
    }
    value = std::min<long long> (value, INT_MAX);
    return negative ? -value : value;
}
} // namespace

std::string PagingFields::relativise (const std::string& fullLink, const std::string& baseUrl)
{
    const std::string base = baseUrl.substr (0, 64);
    const std::string link = fullLink.substr (0, 128);
    if (link.size() < base.size())
        return link;
    if (link.compare (0, base.size(), base) == 0)
        return link.substr (base.size());
    if (base.size() > 8)
    {
        const auto schemeless = base.substr (8);
        if (link.compare (0, schemeless.size(), schemeless) == 0)
            return link.substr (schemeless.size());
    }
    return link;
}

void PagingFields::split_page (const char* text, int& page, int& pages)
{
    page = pages = 0;
    if (text == nullptr)
        return;
    const char* end = text + std::strlen (text);
    const char* slash = std::strchr (text, '/');
    if (slash != nullptr)
    {
        // "3/12" gives page 3 of 12; a plain "3" leaves pages at 0, which makes parse work out the
        // count.
        pages = (int) readDecimal (slash + 1, end);
        page = (int) readDecimal (text, slash);
    }
    else
        page = (int) readDecimal (text, end);
}

int PagingFields::page_count (long long count, long long perPage)
{
    if (perPage == 0)
        return 0;
    // Rounds up: 101 items by 25 are (101 + 24) / 25 = 5 pages, and 100 items are 4.
    const long long pages = (count + perPage - 1) / perPage;
    return pages > INT_MAX || pages < 0 ? 0 : (int) pages;
}

int PagingFields::status_of (int replyStatus)
{
    // 5 to 7 are libcurl's codes for a failed proxy lookup, host lookup or connection. Other
    // transfer errors, such as 28, take the default.
    if (replyStatus >= 5 && replyStatus <= 7)
        return 11;
    if (replyStatus >= 200 && replyStatus <= 206)
        return 0;
    switch (replyStatus)
    {
        case 304: return -1;
        case 400: return 6;
        case 403: return 8;
        case 404: return 9;
        default: return 10;
    }
}

PagingFields PagingFields::parse (const json* root, const std::string& baseUrl)
{
    PagingFields fields;
    if (root == nullptr || root->type != json::object)
        return fields;
    if (const json* next = json_get_string (root, "next"))
    {
        fields.next = relativise (next->stringValue, baseUrl);
        // Kept apart from the text, because a link equal to the base becomes an empty string.
        fields.hasNext = true;
    }
    if (const json* previous = json_get_string (root, "previous"))
    {
        fields.previous = relativise (previous->stringValue, baseUrl);
        fields.hasPrevious = true;
    }
    const json* count = json_get_int (root, "count");
    const json* perPage = json_get_int (root, "per_page");
    const auto clamp = [] (long long value) { return (int) std::min<long long> (std::max<long long> (value, INT_MIN), INT_MAX); };
    if (count != nullptr && perPage != nullptr)
    {
        fields.count = clamp (count->intValue);
        // A page size above the count is cut to it: 3 items by 25 store 3. The page count below
        // still divides by the reply's own 25, giving 1.
        fields.per_page = std::min (clamp (perPage->intValue), fields.count);
    }
    if (const json* page = json_get_string (root, "page"))
        split_page (page->stringValue, fields.page, fields.pages);
    if (fields.pages == 0 && perPage != nullptr)
        fields.pages = page_count (fields.count, perPage->intValue);
    return fields;
}

} // namespace beatport
