/*
 * Pins down the JSON parser, printer and lookup functions through tables of short texts, together
 * with how a request is cloned. Texts are parsed into a tree, and the tree is checked mostly by
 * printing it again, so one comparison covers both directions. Trees are owned by json_unique_ptr
 * or released with json_free, while printed text is a separate buffer with its own release. The
 * tables record where the parser is lenient as well as what it refuses.
 */
#include "Source/partner-client/Json.h"
#include "Source/partner-client/Request.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using beatport::json;

std::string printed (const json* node)
{
    char* text = beatport::json_print (node);
    std::string result = text != nullptr ? text : "<none>";
    std::free (text);
    return result;
}

struct ParseCase
{
    const char* text;
    bool parses;
    const char* compact; // the printed tree
    const char* rest;    // where parsing stopped
};

// The parser reads one value and leaves the remainder to the caller: "nullx" succeeds with "x"
// left over, but inside an array that same "x" is neither comma nor bracket and the whole text
// fails. Trailing commas are refused, while a string that is never closed is accepted up to the
// end of the text.
TEST (PartnerJson, ParsesAndPrintsTheCaseTable)
{
    const ParseCase cases[] = {
        { "[ ]", true, "[]", "" },
        { "{ }", true, "{}", "" },
        { "[1,]", false, "", "" },
        { "{\"a\":1,}", false, "", "" },
        { "nullx", true, "null", "x" },
        { "[nullx]", false, "", "" },
        { "-x", true, "0", "x" },
        { "0123", true, "0", "123" },
        { "3.0", true, "3", "" },
        { "3.25", true, "3.250000", "" },
        { "1E2", true, "100", "" },
        { "1.5e1", true, "15", "" },
        { "2.00", true, "2", "" },
        { "25e-1", true, "2.500000", "" },
        { "1e-3", true, "0.001000", "" },
        { "-7", true, "-7", "" },
        { "+1", false, "", "" },
        { ".5", false, "", "" },
        { "\"a\\\"b\"", true, "\"a\\\"b\"", "" },
        { "\"x\\u0000y\\uZZZZz\"", true, "\"xyz\"", "" },
        { "[\"a\\u0\"bc\",1]", true, "[\"a\",1]", "" }, // a short escape takes four characters, the quote too
        { "\"a\\u12", true, "\"a\"", "" },
        { "\"open", true, "\"open\"", "" },
        { "{\"k\":[true,false,null]}", true, "{\"k\":[true,false,null]}", "" },
        { "\"\\u001b\"", true, "\"\\u001b\"", "" },
    };
    for (const auto& c : cases)
    {
        const char* end = nullptr;
        json* root = beatport::json_parse (c.text, &end);
        EXPECT_EQ (root != nullptr, c.parses) << c.text;
        if (root != nullptr)
        {
            EXPECT_EQ (printed (root), c.compact) << c.text;
            EXPECT_STREQ (end, c.rest) << c.text;
        }
        // Called for refused texts too, where root is null.
        beatport::json_free (root);
    }
}

TEST (PartnerJson, NumberTypes)
{
    // The value decides the type, not the spelling: 3.0 and 1E2 are whole and become integers,
    // while 25e-1 is 2.5 and stays real.
    const std::pair<const char*, int> cases[] = { { "3.0", json::integer }, { "3.25", json::real }, { "1E2", json::integer },
                                                  { "25e-1", json::real }, { "0123", json::integer } };
    for (const auto& [text, type] : cases)
    {
        beatport::json_unique_ptr root (beatport::json_parse (text));
        ASSERT_NE (root, nullptr) << text;
        EXPECT_EQ (root->type, type) << text;
    }
    beatport::json_unique_ptr real (beatport::json_parse ("25e-1"));
    EXPECT_DOUBLE_EQ (real->realValue, 2.5);
}

TEST (PartnerJson, SurrogatePairBecomesFourUtf8Bytes)
{
    // The pair combines as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which takes four bytes in
    // UTF-8.
    beatport::json_unique_ptr root (beatport::json_parse ("\"\\uD83D\\uDE00\""));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (std::string (root->stringValue), std::string ("\xF0\x9F\x98\x80"));
    // Half a pair stands for no character, so both a lone low half and a lone high half are left
    // out and the letters around them close up.
    beatport::json_unique_ptr lone (beatport::json_parse ("\"a\\uDE00b\\uD83Dc\""));
    EXPECT_EQ (std::string (lone->stringValue), "abc");
}

TEST (PartnerJson, RealsPrintInPlainOrExponentForm)
{
    // The switch to exponent form lies between 1e9 and 1e10, and zero takes the exponent form as
    // well.
    const std::pair<double, const char*> cases[] = { { 1e10, "1.000000e+10" }, { 0.5, "0.500000" }, { 0.0, "0.000000e+00" }, { 1e9, "1000000000.000000" } };
    for (const auto& [value, text] : cases)
    {
        // Built by hand because the parser would turn whole values into integers. The node lives
        // on the stack and so is never passed to json_free.
        json node;
        node.type = json::real;
        node.realValue = value;
        EXPECT_EQ (printed (&node), text);
    }
}

TEST (PartnerJson, LookupsIgnoreCaseAndCheckTypes)
{
    // The key "n" appears twice, as a real and then as an integer. Both entries stay in the tree,
    // and a lookup stops at the first.
    beatport::json_unique_ptr root (beatport::json_parse ("{\"results\":[1],\"n\":1.5,\"s\":\"t\",\"e\":\"\",\"b\":true,\"n\":2}"));
    ASSERT_NE (root, nullptr);
    EXPECT_NE (beatport::json_get (root.get(), "Results"), nullptr);
    EXPECT_NE (beatport::json_get_array (root.get(), "RESULTS"), nullptr);
    EXPECT_EQ (beatport::json_get_int (root.get(), "n"), nullptr); // the first "n" is a real
    EXPECT_NE (beatport::json_get (root.get(), "n"), nullptr);
    EXPECT_NE (beatport::json_get_string (root.get(), "s"), nullptr);
    EXPECT_NE (beatport::json_get_bool (root.get(), "B"), nullptr);
    EXPECT_EQ (beatport::json_size (beatport::json_get (root.get(), "results")), 1);
    beatport::json_remove (root.get(), "results");
    // Removing a name that does not exist changes nothing.
    beatport::json_remove (root.get(), "absent");
    EXPECT_EQ (printed (root.get()), "{\"n\":1.500000,\"s\":\"t\",\"e\":\"\",\"b\":true,\"n\":2}");
}

TEST (PartnerJson, LongTextsPrintWhole)
{
    const std::string text (40000, 'q');
    beatport::json_unique_ptr root (beatport::json_parse (("[\"" + text + "\",\"" + text + "\"]").c_str()));
    ASSERT_NE (root, nullptr);
    // The 7 extra characters are two brackets, four quotes and one comma, 80007 in all, so the
    // printer must not cut off long output.
    EXPECT_EQ (printed (root.get()).size(), text.size() * 2 + 7);
}

TEST (PartnerRequest, CloneKeepsEntriesAndABodyMakesAPost)
{
    beatport::request original ("/a/");
    original.add_param ("page", "2");
    original.add_header ("X", "1");
    // The body is filled in after construction and the method is left alone, yet the clone must
    // come out as a POST.
    original.body = "{}";
    original.hasBody = true;
    auto copy = original.clone ("/b/");
    EXPECT_EQ (copy->path, "/b/");
    EXPECT_EQ (copy->method, beatport::request::post);
    ASSERT_EQ (copy->params.size(), 1u);
    EXPECT_EQ (*copy->param ("page"), "2");
    EXPECT_EQ (original.clone()->path, "/a/");
}
} // namespace
