#include <gtest/gtest.h>

#include <string>

#include "app/NumberText.h"

namespace sky {
namespace {

// The desktop reads numbers with from_chars and the browser with strtod: both must take and refuse the same
// texts, or a console script would mean something else in the page.
TEST(NumberText, BothReadersTakeAndRefuseTheSameTexts) {
    struct Case {
        const char* text;
        bool taken;
        double value;
    };
    const Case cases[] = {
        {"0", true, 0},       {"-2.5", true, -2.5},    {"12", true, 12},         {".5", true, 0.5},
        {"5.", true, 5},      {"1e3", true, 1000},     {"1E+3", true, 1000},     {"2.5e-3", true, 0.0025},
        {"-0", true, -0.0},   {"", false, 0},          {" 1", false, 0},         {"1 ", false, 0},
        {"+1", false, 0},     {"1x", false, 0},        {"0x10", false, 0},       {"1e", false, 0},
        {"-", false, 0},      {".", false, 0},         {"1..2", false, 0},       {"1e400", false, 0},
        {"-1e400", false, 0}, {"1e-400", false, 0},    {"1e-310", true, 1e-310}, {"0e-400", true, 0},
        {"inf", false, 0},    {"-infinity", false, 0}, {"nan", false, 0},        {"1,5", false, 0},
        {"--1", false, 0},    {"1e3.5", false, 0},     {"\t2", false, 0},
    };
    for (const Case& c : cases) {
        for (auto read : {&parseNumber, &parseNumberStrtod}) {
            SCOPED_TRACE(std::string("\"") + c.text + "\"" +
                         (read == &parseNumber ? " parseNumber" : " strtod"));
            double out = 7;
            EXPECT_EQ(read(c.text, out), c.taken);
            EXPECT_EQ(out, c.taken ? c.value : 7.0); // a refused text leaves the value alone
        }
    }
}

// A text that is not zero-terminated where it ends: only the view is read.
TEST(NumberText, ReadsOnlyTheGivenText) {
    const std::string line = "2.5abc";
    for (auto read : {&parseNumber, &parseNumberStrtod}) {
        double out = 0;
        EXPECT_TRUE(read(std::string_view(line).substr(0, 3), out));
        EXPECT_EQ(out, 2.5);
    }
}

} // namespace
} // namespace sky
