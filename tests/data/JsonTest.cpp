/*
 * Checks that the parser keeps the line of each value, for later error messages, and that it turns
 * malformed, overflowing or too deeply nested text into an error that names a line.
 */
#include <gtest/gtest.h>

#include "engine/data/Json.h"

namespace sky {
namespace {

TEST(Json, ValuesKeepTheirLines) {
    JsonNode n;
    std::string err;
    ASSERT_TRUE(parseJson("{\n \"a\": 1,\n \"b\": [\n  2.5,\n  \"x\"\n ],\n \"c\": {\"d\": true}\n}", n, err))
        << err;
    ASSERT_TRUE(n.find("a") && n.find("b") && n.find("c") && n.find("c")->find("d"));
    // Lines count from 1, and the opening brace stands on the first.
    EXPECT_EQ(n.find("a")->line, 2);
    EXPECT_EQ(n.find("a")->integer, 1);
    const JsonNode& b = *n.find("b");
    EXPECT_EQ(b.items[0].line, 4);
    EXPECT_EQ(b.items[0].number, 2.5);
    EXPECT_EQ(b.items[1].text, "x");
    EXPECT_EQ(b.items[1].line, 5);
    EXPECT_TRUE(n.find("c")->find("d")->boolean);
    EXPECT_EQ(n.fields[0].key, "a") << "keys keep file order";
}

TEST(Json, ErrorsNameTheLine) {
    // The expected text need only occur somewhere in the error. 1e400 is beyond the largest
    // double, about 1.8e308, so it is refused instead of becoming infinity.
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"{\n \"a\": 1,\n \"b\" 2\n}", "line 3"},
        {"{\n \"a\": 1,\n \"a\": 2\n}", "line 3: the key \"a\" appears twice"},
        {"[1, 2", "line 1"},
        {"", "line 1"},
        {"{\"a\":\n 1e400}", "line 2: number overflow"},
    };
    for (auto& c : cases) {
        JsonNode n;
        std::string err;
        EXPECT_FALSE(parseJson(c.text, n, err)) << c.text;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    }
}

TEST(Json, DeepNestingIsAnErrorNotAStackOverflow) {
    for (auto [open, close] : {std::pair{"[", "]"}, std::pair{"{\"a\":", "}"}}) {
        std::string text = "\n";
        for (int i = 0; i < 100000; ++i)
            text += open;
        for (int i = 0; i < 100000; ++i)
            text += close;
        JsonNode n;
        std::string err;
        EXPECT_FALSE(parseJson(text, n, err));
        EXPECT_EQ(err, "line 2: lists and objects nest deeper than 256 levels");
    }
    std::string ok;
    // Nesting of exactly the limit is still accepted; only a deeper level is refused.
    for (int i = 0; i < kMaxJsonDepth; ++i)
        ok += "[";
    for (int i = 0; i < kMaxJsonDepth; ++i)
        ok += "]";
    JsonNode n;
    std::string err;
    EXPECT_TRUE(parseJson(ok, n, err)) << err;
}

} // namespace
} // namespace sky
