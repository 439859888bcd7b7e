#include <gtest/gtest.h>

#include "engine/data/Json.h"

namespace sky {
namespace {

TEST(Json, ValuesKeepTheirLines) {
    JsonNode n;
    std::string err;
    ASSERT_TRUE(parseJson("{\n \"a\": 1,\n \"b\": [\n  2.5,\n  \"x\"\n ],\n \"c\": {\"d\": true}\n}", n, err)) << err;
    EXPECT_EQ(n.find("a")->line, 2);
    EXPECT_EQ(n.find("a")->integer, 1);
    const JsonNode& b = *n.find("b");
    EXPECT_EQ(b.items[0].line, 4);
    EXPECT_EQ(b.items[0].number, 2.5);
    EXPECT_EQ(b.items[1].text, "x");
    EXPECT_EQ(b.items[1].line, 5);
    EXPECT_TRUE(n.find("c")->find("d")->boolean);
    EXPECT_EQ(n.fields[0].first, "a") << "keys keep file order";
}

TEST(Json, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"{\n \"a\": 1,\n \"b\" 2\n}", "line 3"},
        {"{\n \"a\": 1,\n \"a\": 2\n}", "line 3: the key \"a\" appears twice"},
        {"[1, 2", "line 1"},
        {"", "line 1"},
    };
    for (auto& c : cases) {
        JsonNode n;
        std::string err;
        EXPECT_FALSE(parseJson(c.text, n, err)) << c.text;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    }
}

} // namespace
} // namespace sky
