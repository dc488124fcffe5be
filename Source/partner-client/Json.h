#pragma once

#include <cstdint>
#include <memory>

namespace beatport
{

// A tree of JSON values with its own parser, compact printer and lookups by
// name (ASCII case ignored). Nodes and their texts are allocated with
// malloc; a tree is owned by its root, and freeing a node frees its children
// and every sibling after it.
//
// Threads: a tree belongs to one thread at a time; the functions keep no
// state.
struct json
{
    enum Type : int
    {
        null = 0,
        boolean = 1,
        integer = 2,
        real = 3,
        string = 4,
        array = 5,
        object = 6
    };

    int type = null;
    char* name = nullptr; // object members only
    int boolValue = 0;
    long long intValue = 0;
    double realValue = 0.0;
    char* stringValue = nullptr; // UTF-8, may be null
    json* child = nullptr;
    json* next = nullptr;
    json* prev = nullptr;
};

// Parses `text`. `end` (optional) receives where parsing stopped; with
// `requireEnd` anything but whitespace after the value is an error. Null on
// any syntax error: never a partial tree.
json* json_parse (const char* text, const char** end = nullptr, bool requireEnd = false);

// Compact text of `node`, allocated with malloc (free it with free()), or
// null when memory runs out.
char* json_print (const json* node);

json* json_get (const json* object, const char* name);
json* json_get_string (const json* object, const char* name); // a string with text
json* json_get_bool (const json* object, const char* name);
json* json_get_int (const json* object, const char* name); // integers only, not reals
json* json_get_array (const json* object, const char* name);
json* json_get_object (const json* object, const char* name);
int json_size (const json* node);
void json_remove (json* object, const char* name);
void json_free (json* node);

struct json_unique_ptr_deleter
{
    void operator() (json* node) const noexcept { json_free (node); }
};

// The owner of a parsed tree used throughout the client.
using json_unique_ptr = std::unique_ptr<json, json_unique_ptr_deleter>;

inline json_unique_ptr json_parse_owned (const char* text) { return json_unique_ptr (json_parse (text)); }

} // namespace beatport
