/*
 * Turns JSON text into a linked tree of nodes, prints a tree back as compact text, and finds,
 * removes and frees members. Parsing is recursive descent: parseValue picks the kind from the
 * first characters and calls parseArray or parseObject, which call it again for their children.
 * These functions take a cursor at a value and return the position just after it, or null on an
 * error, which passes up to json_parse, where the whole tree is freed. Printing follows the same
 * child and next links into one growing buffer. Lookups share findMember, and the pointers they
 * return still belong to the tree.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace beatport
{

namespace
{
// Digits kept per literal, integer and fraction digits together; parseNumber reads past further
// ones without storing them.
constexpr int kMaxNumberDigits = 43;
constexpr std::size_t kPrintStart = 14336;
constexpr std::size_t kPrintGrowth = 2048;

// Entry i is the weight of decimal place i + 1, so loops over this table must stop at 17 terms.
constexpr double kNegativePowers[17] = { 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9,
                                         1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17 };

// Every byte from 1 to 32 counts as whitespace. Without the cast, UTF-8 bytes from 0x80 up would
// be negative where char is signed, and be skipped too.
const char* skipWhitespace (const char* p)
{
    while (*p != 0 && (unsigned char) *p <= 32)
        ++p;
    return p;
}

// calloc clears the node, which gives type null, no links and no texts, so json_free can take it
// at any stage of parsing.
json* newNode()
{
    auto* node = static_cast<json*> (std::calloc (1, sizeof (json)));
    return node;
}

// Only A to Z are folded, so UTF-8 bytes must match exactly. A shorter name fails at its
// terminating zero, which differs from the other's next character.
bool lowerEquals (const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        auto ca = (unsigned char) *a, cb = (unsigned char) *b;
        if (ca >= 'A' && ca <= 'Z')
            ca = (unsigned char) (ca + 32);
        if (cb >= 'A' && cb <= 'Z')
            cb = (unsigned char) (cb + 32);
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

// Whether `count` characters follow before the end of the text.
bool hasChars (const char* p, int count)
{
    for (int i = 0; i < count; ++i)
        if (p[i] == 0)
            return false;
    return true;
}

// Four hexadecimal digits, or -1.
long readHex4 (const char* p)
{
    long value = 0;
    for (int i = 0; i < 4; ++i)
    {
        const char c = p[i];
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= c - '0';
        else if (c >= 'a' && c <= 'f')
            value |= c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value |= c - 'A' + 10;
        else
            return -1;
    }
    return value;
}

// Writes one to four bytes without a terminating zero and returns how many. The caller provides
// the room and filters out surrogates. 0xE9 takes the two-byte form: 0xC0 | 3 = 0xC3, then 0x80 |
// 0x29 = 0xA9.
int encodeUtf8 (unsigned long code, char* out)
{
    if (code < 0x80)
    {
        out[0] = (char) code;
        return 1;
    }
    if (code < 0x800)
    {
        out[0] = (char) (0xC0 | (code >> 6));
        out[1] = (char) (0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000)
    {
        out[0] = (char) (0xE0 | (code >> 12));
        out[1] = (char) (0x80 | ((code >> 6) & 0x3F));
        out[2] = (char) (0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = (char) (0xF0 | (code >> 18));
    out[1] = (char) (0x80 | ((code >> 12) & 0x3F));
    out[2] = (char) (0x80 | ((code >> 6) & 0x3F));
    out[3] = (char) (0x80 | (code & 0x3F));
    return 4;
}

// Parses a string starting after its opening quote; returns the text
// (malloc) and moves `p` past the closing quote (or to the end).
char* parseStringText (const char*& p)
{
    // The decoded text is never longer than the source it is decoded from;
    // the count walks the escapes the way the decoder below does (a "\\u"
    // escape takes six characters even when they are not all hexadecimal).
    std::size_t length = 0;
    while (p[length] != 0 && p[length] != '"')
    {
        if (p[length] != '\\' || p[length + 1] == 0)
            ++length;
        else if (p[length + 1] != 'u')
            length += 2;
        else
            for (int i = 0; i < 6 && p[length] != 0; ++i)
                ++length;
    }
    // Two-character escapes become one byte, six characters at most three, and the twelve of a
    // surrogate pair four. The extra byte is for the terminating zero.
    char* out = static_cast<char*> (std::malloc (length + 1));
    if (out == nullptr)
        return nullptr;
    char* w = out;
    while (*p != 0 && *p != '"')
    {
        if (*p != '\\')
        {
            *w++ = *p++;
            continue;
        }
        ++p;
        if (*p == 0)
            break;
        const char escaped = *p++;
        switch (escaped)
        {
            case 'b': *w++ = '\b'; break;
            case 'f': *w++ = '\f'; break;
            case 'n': *w++ = '\n'; break;
            case 'r': *w++ = '\r'; break;
            case 't': *w++ = '\t'; break;
            case 'u':
            {
                if (! hasChars (p, 4))
                {
                    // Fewer than four characters are left, so a plain step of 4 would pass the
                    // terminating zero.
                    p += ::strnlen (p, 4);
                    break;
                }
                long code = readHex4 (p);
                p += 4;
                // Covers -1 for bad digits, a zero, which would end the C string early, and a low
                // surrogate without its high half. The escape is left out of the text and parsing
                // goes on.
                if (code <= 0 || (code >= 0xDC00 && code <= 0xDFFF))
                    break;
                if (code >= 0xD800 && code <= 0xDBFF)
                {
                    // A high surrogate without a second escape right behind it is dropped; p stays
                    // put, so the characters that follow are decoded normally.
                    if (p[0] != '\\' || p[1] != 'u')
                        break;
                    if (! hasChars (p + 2, 4))
                    {
                        p += 2 + ::strnlen (p + 2, 4);
                        break;
                    }
                    const long low = readHex4 (p + 2);
                    p += 6;
                    if (low < 0xDC00 || low > 0xDFFF)
                        break;
                    // Each half carries ten bits. D83D and DE00 give 0x3D << 10 = 0xF400, plus
                    // 0x200, plus 0x10000 = 0x1F600, which encodeUtf8 writes as four bytes.
                    code = 0x10000 + (((code & 0x3FF) << 10) | (low & 0x3FF));
                }
                w += encodeUtf8 ((unsigned long) code, w);
                break;
            }
            default: *w++ = escaped; break;
        }
    }
    if (*p == '"')
        ++p;
    *w = 0;
    return out;
}

// Integer of `count` decimal digits; wraps on overflow (the value of a
// literal that does not fit is left open).
long long digitsValue (const char* digits, int count)
{
    unsigned long long value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10u + (unsigned long long) (digits[i] - '0');
    return (long long) value;
}

// Collects the digits without the point, then works out where the point falls. A value that turns
// out whole is stored as integer whatever its spelling: 12.00 and 1.2e1 both give 12 and are found
// by json_get_int, while 12.5 is a real.
const char* parseNumber (json* node, const char* p)
{
    bool negative = false;
    if (*p == '-')
    {
        negative = true;
        ++p;
    }
    char digits[kMaxNumberDigits];
    int count = 0, integerDigits = 0;
    auto keep = [&] (char c)
    {
        if (count < kMaxNumberDigits)
            digits[count++] = c;
    };
    // A leading zero stands alone: in 012 the cursor stops at the 1, which an enclosing array or
    // object then rejects.
    if (*p == '0')
    {
        keep ('0');
        ++p;
    }
    else
        while (*p >= '0' && *p <= '9')
            keep (*p++);
    integerDigits = count;
    bool fraction = false, exponentGiven = false;
    if (*p == '.')
    {
        fraction = true;
        ++p;
        while (*p >= '0' && *p <= '9')
            keep (*p++);
    }
    long long exponent = 0;
    if (*p == 'e' || *p == 'E')
    {
        exponentGiven = true;
        ++p;
        bool negativeExponent = false;
        if (*p == '+' || *p == '-')
            negativeExponent = *p++ == '-';
        while (*p >= '0' && *p <= '9')
        {
            // Keeps the exponent below a million so that it cannot overflow, while the cursor
            // still passes the remaining digits.
            if (exponent < 100000)
                exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        if (negativeExponent)
            exponent = -exponent;
    }

    const long long n = count;
    // d is the index of the point among the n kept digits: 1.5e3 keeps 15, so n = 2 and d = 1 + 3
    // = 4.
    const long long d = integerDigits + exponent;
    const double sign = negative ? -1.0 : 1.0;
    auto setInteger = [&] (long long value)
    {
        node->type = json::integer;
        // Negating as unsigned also works for the smallest 64-bit value, whose positive
        // counterpart does not fit in long long.
        node->intValue = negative ? (long long) (0ull - (unsigned long long) value) : value;
    };
    if (! fraction && ! exponentGiven)
        setInteger (digitsValue (digits, count));
    else if (d >= n)
    {
        unsigned long long value = (unsigned long long) digitsValue (digits, count);
        // Appends the d - n missing zeros: for 1.5e3, 15 is multiplied by ten twice, giving 1500.
        // The cap of 40 keeps a huge exponent from looping for long.
        for (long long i = 0; i < d - n && i < 40; ++i)
            value *= 10u;
        setInteger ((long long) value);
    }
    else if (d >= 0)
    {
        bool restZero = true;
        for (long long i = d; i < n; ++i)
            restZero = restZero && digits[i] == '0';
        if (restZero)
            setInteger (digitsValue (digits, (int) d));
        else
        {
            // 12.50 keeps 1250 with d = 2: 12, plus 5 * 0.1, plus 0 * 0.01, makes 12.5. The terms
            // stop where kNegativePowers ends.
            double value = (double) digitsValue (digits, (int) d);
            const long long terms = std::min<long long> (n - d, 17);
            for (long long i = 0; i < terms; ++i)
                value += (digits[d + i] - '0') * kNegativePowers[i];
            node->type = json::real;
            node->realValue = sign * value;
        }
    }
    else
    {
        double value = 0.0;
        // With d below zero, -d zeros stand between the point and the first digit. 5e-2 has d = 1
        // - 2 = -1, so its 5 is weighted with entry 1, giving 0.05. From a shift of 17 on no term
        // is left and the result is 0.0, still a real.
        const long long shift = -d;
        for (long long i = 0; i < n && shift + i < 17; ++i)
            value += (digits[i] - '0') * kNegativePowers[shift + i];
        node->type = json::real;
        node->realValue = sign * value;
    }
    return p;
}

const char* parseValue (json* node, const char* p);

// Takes the cursor on the opening bracket and links the items in source order from node->child.
// The node must be fresh from newNode, since an empty array leaves child as it was.
const char* parseArray (json* node, const char* p)
{
    node->type = json::array;
    p = skipWhitespace (p + 1);
    if (*p == ']')
        return p + 1;
    json* last = nullptr;
    for (;;)
    {
        json* item = newNode();
        if (item == nullptr)
            return nullptr;
        // The item is linked in before it is parsed, so that on an error json_parse can free it
        // from the root.
        if (last == nullptr)
            node->child = item;
        else
        {
            last->next = item;
            item->prev = last;
        }
        last = item;
        // A value is required after a comma: in [1,] parseValue meets the closing bracket and
        // fails.
        p = parseValue (item, skipWhitespace (p));
        if (p == nullptr)
            return nullptr;
        p = skipWhitespace (p);
        if (*p == ']')
            return p + 1;
        if (*p != ',')
            return nullptr;
        ++p;
    }
}

// Works like parseArray with a name in front of every value. Repeated names are kept as separate
// members, of which findMember returns the first.
const char* parseObject (json* node, const char* p)
{
    node->type = json::object;
    p = skipWhitespace (p + 1);
    if (*p == '}')
        return p + 1;
    json* last = nullptr;
    for (;;)
    {
        p = skipWhitespace (p);
        if (*p != '"')
            return nullptr;
        json* member = newNode();
        if (member == nullptr)
            return nullptr;
        if (last == nullptr)
            node->child = member;
        else
        {
            last->next = member;
            member->prev = last;
        }
        last = member;
        ++p;
        member->name = parseStringText (p);
        if (member->name == nullptr)
            return nullptr;
        p = skipWhitespace (p);
        if (*p != ':')
            return nullptr;
        p = parseValue (member, skipWhitespace (p + 1));
        if (p == nullptr)
            return nullptr;
        p = skipWhitespace (p);
        if (*p == '}')
            return p + 1;
        if (*p != ',')
            return nullptr;
        ++p;
    }
}

// The cursor must already be past whitespace. Literals match in lower case only, and what follows
// them is left to the caller: after nullx the x remains, which an array or object rejects. At the
// end of the text nothing matches, so empty input is an error.
const char* parseValue (json* node, const char* p)
{
    if (std::strncmp (p, "null", 4) == 0)
    {
        node->type = json::null;
        return p + 4;
    }
    if (std::strncmp (p, "false", 5) == 0)
    {
        node->type = json::boolean;
        node->boolValue = 0;
        return p + 5;
    }
    if (std::strncmp (p, "true", 4) == 0)
    {
        node->type = json::boolean;
        node->boolValue = 1;
        return p + 4;
    }
    if (*p == '"')
    {
        ++p;
        node->type = json::string;
        node->stringValue = parseStringText (p);
        return node->stringValue != nullptr ? p : nullptr;
    }
    if (*p == '-' || (*p >= '0' && *p <= '9'))
        return parseNumber (node, p);
    if (*p == '[')
        return parseArray (node, p);
    if (*p == '{')
        return parseObject (node, p);
    return nullptr;
}

// json_print allocates the buffer before the first append and afterwards returns or frees it.
// `used` leaves out the terminating zero, and used + 1 <= size must hold. Once an allocation
// fails, `failed` stays set and further output is dropped.
struct Printer
{
    char* buffer = nullptr;
    std::size_t size = 0, used = 0;
    bool failed = false;

    bool reserve (std::size_t extra)
    {
        if (failed)
            return false;
        if (used + extra + 1 <= size)
            return true;
        std::size_t grown = size + kPrintGrowth;
        // Rounds the growth up to whole steps when one is not enough. With size 14336, used 14000
        // and extra 3000, 17001 bytes are needed but one step gives 16384; 3001 rounds up to two
        // steps, so the size becomes 18432.
        if (used + extra + 1 > grown)
            grown = size + ((extra + 1 + kPrintGrowth - 1) / kPrintGrowth) * kPrintGrowth;
        auto* bigger = static_cast<char*> (std::malloc (grown));
        // The old buffer stays in place on failure, for json_print to free.
        if (bigger == nullptr)
        {
            failed = true;
            return false;
        }
        std::memcpy (bigger, buffer, used);
        std::free (buffer);
        buffer = bigger;
        size = grown;
        return true;
    }

    void append (const char* text, std::size_t length)
    {
        if (! reserve (length))
            return;
        std::memcpy (buffer + used, text, length);
        used += length;
        buffer[used] = 0;
    }

    void append (const char* text) { append (text, std::strlen (text)); }

    void appendEscaped (const char* text)
    {
        // Adds up an upper bound first: two quotes, six for a control character, two for a quote
        // or backslash. Reserving it in one go matters because reserve may move the buffer, which
        // would leave w pointing at freed memory.
        std::size_t needed = 2;
        for (const char* c = text; *c != 0; ++c)
            needed += (unsigned char) *c < 0x20 ? 6 : (*c == '"' || *c == '\\') ? 2 : 1;
        if (! reserve (needed))
            return;
        char* w = buffer + used;
        *w++ = '"';
        for (const char* c = text; *c != 0; ++c)
        {
            const auto b = (unsigned char) *c;
            switch (b)
            {
                case '"': *w++ = '\\'; *w++ = '"'; break;
                case '\\': *w++ = '\\'; *w++ = '\\'; break;
                case 0x08: *w++ = '\\'; *w++ = 'b'; break;
                case 0x0C: *w++ = '\\'; *w++ = 'f'; break;
                case 0x0A: *w++ = '\\'; *w++ = 'n'; break;
                case 0x0D: *w++ = '\\'; *w++ = 'r'; break;
                case 0x09: *w++ = '\\'; *w++ = 't'; break;
                default:
                    if (b < 0x20)
                    {
                        // The 7 is six characters plus snprintf's terminating zero, which the next
                        // character overwrites.
                        std::snprintf (w, 7, "\\u%04x", b);
                        w += 6;
                    }
                    else
                        *w++ = (char) b;
            }
        }
        *w++ = '"';
        used = (std::size_t) (w - buffer);
        buffer[used] = 0;
    }

    // The node's own name and siblings are not printed, so a member taken from an object prints as
    // its bare value.
    void print (const json* node)
    {
        char number[64];
        switch (node->type)
        {
            case json::null: append ("null"); break;
            case json::boolean: append (node->boolValue != 0 ? "true" : "false"); break;
            case json::integer:
                std::snprintf (number, sizeof (number), "%lld", node->intValue);
                append (number);
                break;
            case json::real:
            {
                const double magnitude = std::fabs (node->realValue);
                // Six decimals turn 2.5 into 2.500000, but would lose values below 1e-6, which go
                // to the exponent form. Zero goes there too, as 0.000000e+00, and parseNumber
                // reads that back as an integer.
                const bool plain = magnitude >= 1e-6 && magnitude <= 1e9;
                std::snprintf (number, sizeof (number), plain ? "%f" : "%e", node->realValue);
                append (number);
                break;
            }
            case json::string:
                if (node->stringValue == nullptr)
                    append ("null");
                else
                    appendEscaped (node->stringValue);
                break;
            case json::array:
            case json::object:
            {
                const bool isObject = node->type == json::object;
                append (isObject ? "{" : "[");
                for (const json* item = node->child; item != nullptr; item = item->next)
                {
                    // Comparing with the first child puts commas between items only.
                    if (item != node->child)
                        append (",");
                    if (isObject)
                    {
                        appendEscaped (item->name != nullptr ? item->name : "");
                        append (":");
                    }
                    print (item);
                }
                append (isObject ? "}" : "]");
                break;
            }
            default: break;
        }
    }
};

// Searches in list order and the first match wins. Array items have no name and scalars no
// children, so looking in them gives null, as does a null object.
json* findMember (const json* object, const char* name)
{
    if (object == nullptr || name == nullptr)
        return nullptr;
    for (json* member = object->child; member != nullptr; member = member->next)
        if (member->name != nullptr && lowerEquals (member->name, name))
            return member;
    return nullptr;
}
} // namespace

// On success the caller owns the root. `end` is written only then and keeps its former value on
// failure. Without requireEnd, text after the value is accepted.
json* json_parse (const char* text, const char** end, bool requireEnd)
{
    if (text == nullptr)
        return nullptr;
    const char* p = skipWhitespace (text);
    json* root = newNode();
    if (root == nullptr)
        return nullptr;
    p = parseValue (root, p);
    if (p != nullptr && requireEnd)
    {
        p = skipWhitespace (p);
        if (*p != 0)
            p = nullptr;
    }
    if (p == nullptr)
    {
        json_free (root);
        return nullptr;
    }
    if (end != nullptr)
        *end = p;
    return root;
}

char* json_print (const json* node)
{
    if (node == nullptr)
        return nullptr;
    Printer printer;
    printer.buffer = static_cast<char*> (std::malloc (kPrintStart));
    if (printer.buffer == nullptr)
        return nullptr;
    printer.size = kPrintStart;
    printer.buffer[0] = 0;
    printer.print (node);
    // print reports no failure itself; this one check turns a text cut short into null.
    if (printer.failed)
    {
        std::free (printer.buffer);
        return nullptr;
    }
    return printer.buffer;
}

json* json_get (const json* object, const char* name) { return findMember (object, name); }

// Like the other typed lookups, this tests only the first member of that name: if its type differs
// the result is null, even when a later duplicate would fit.
json* json_get_string (const json* object, const char* name)
{
    json* member = findMember (object, name);
    return member != nullptr && member->type == json::string && member->stringValue != nullptr ? member : nullptr;
}

json* json_get_bool (const json* object, const char* name)
{
    json* member = findMember (object, name);
    return member != nullptr && member->type == json::boolean ? member : nullptr;
}

json* json_get_int (const json* object, const char* name)
{
    json* member = findMember (object, name);
    return member != nullptr && member->type == json::integer ? member : nullptr;
}

json* json_get_array (const json* object, const char* name)
{
    json* member = findMember (object, name);
    return member != nullptr && member->type == json::array ? member : nullptr;
}

json* json_get_object (const json* object, const char* name)
{
    json* member = findMember (object, name);
    return member != nullptr && member->type == json::object ? member : nullptr;
}

// Counts direct children by walking the list on each call; null and scalars give 0.
int json_size (const json* node)
{
    int count = 0;
    if (node != nullptr)
        for (const json* item = node->child; item != nullptr; item = item->next)
            ++count;
    return count;
}

void json_remove (json* object, const char* name)
{
    json* member = findMember (object, name);
    if (member == nullptr)
        return;
    if (member->prev != nullptr)
        member->prev->next = member->next;
    else
        object->child = member->next;
    if (member->next != nullptr)
        member->next->prev = member->prev;
    // The links must be cleared first: json_free also releases the siblings that follow, so the
    // rest of the object would go with the member.
    member->next = member->prev = nullptr;
    json_free (member);
}

// Loops over siblings and recurses only into children, so stack use grows with nesting and not
// with list length. A node inside a tree must be unlinked first, as json_remove does, or its
// neighbours keep pointers to freed memory.
void json_free (json* node)
{
    while (node != nullptr)
    {
        json* following = node->next;
        json_free (node->child);
        std::free (node->name);
        std::free (node->stringValue);
        std::free (node);
        node = following;
    }
}

} // namespace beatport
