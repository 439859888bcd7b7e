/*
 * Drives parseCommandLine with lists of words and checks both outcomes: the options it fills in,
 * and the message it gives on refusal. The first test feeds one table of value options in two
 * spellings and expects the same GameOptions from each. The second pairs each bad command line
 * with a text the error must contain. Each parse starts with a fresh GameOptions and error string,
 * so no result carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace sky::test {
namespace {

TEST(CommandLine, EveryValueOptionTakesBothForms) {
    for (bool joined : {false, true}) {
        // The value of --data-dir holds an = itself: joined, it becomes "--data-dir=/tmp/a=b",
        // which must split after the option name and keep "/tmp/a=b" whole.
        std::vector<std::pair<std::string, std::string>> given = {{"--data-dir", "/tmp/a=b"},
                                                                  {"--scenes", "s"},
                                                                  {"--seed", "11"},
                                                                  {"--fps", "30"},
                                                                  {"--msaa", "2"},
                                                                  {"--quality", "high"},
                                                                  {"--window", "800x600"},
                                                                  {"--ads-app-key", "K"},
                                                                  {"--ads-interstitial-id", "I"},
                                                                  {"--ads-placement", "P"},
                                                                  {"--publisher-page", "https://x.example/"},
                                                                  {"--script", "run.txt"}};
        std::vector<std::string> args;
        for (auto& [name, value] : given) {
            // Joined gives one word per option, "--seed=11"; otherwise the name and its value are
            // two neighbouring words, "--seed" then "11".
            if (joined)
                args.push_back(name + "=" + value);
            else
                args.insert(args.end(), {name, value});
        }
        GameOptions o;
        std::string error;
        ASSERT_TRUE(parseCommandLine(args, o, error)) << error;
        EXPECT_EQ(o.dataDir, "/tmp/a=b") << "only the first = splits";
        EXPECT_EQ(o.scenesDir, "s");
        EXPECT_EQ(o.seed, 11u);
        EXPECT_EQ(o.fpsCap, 30);
        EXPECT_EQ(o.msaa, 2);
        // Quality is kept as a single letter, so the word "high" arrives as 'h'.
        EXPECT_EQ(o.quality, 'h');
        // One option fills two fields: "800x600" becomes width 800 and height 600.
        EXPECT_EQ(o.width, 800);
        EXPECT_EQ(o.height, 600);
        EXPECT_EQ(o.settings.ads.appKey, "K");
        EXPECT_EQ(o.settings.ads.interstitialId, "I");
        EXPECT_EQ(o.settings.ads.defaultPlacement, "P");
        EXPECT_EQ(o.settings.publisherPage, "https://x.example/");
        EXPECT_EQ(o.scriptFile, "run.txt");
    }
}

TEST(CommandLine, MistakesSayWhatIsWrongAndNeverShowASecret) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--data-dir", ""}, "--data-dir needs a value, not an empty one"},
        {{"--data-dir="}, "--data-dir needs a value, not an empty one"},
        {{"--scenes", ""}, "--scenes needs a value, not an empty one"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--fullscreen="}, "--fullscreen takes no value"},
        {{"--fps=0"}, "--fps needs a number from 1 to 1000, not \"0\""},
        {{"--quality", "medium"}, "--quality needs low or high, not \"medium\""},
        {{"--ads-app-key"}, "--ads-app-key needs a value"},
        {{"--ads-app-keys=SECRET"}, "unknown option \"--ads-app-keys\""},
        {{"--ads-interstitial-id="}, "--ads-interstitial-id needs a value, not an empty one"},
        {{"--ads-app-key=SECRET", "--seed=x"}, "--seed needs a whole number, not \"x\""},
        {{"--ads-app-key", "SECRET", "--bogus"}, "unknown option \"--bogus\""},
        {{"--bo\ngus"}, "unknown option \"--bo\\ngus\""},
    };
    for (auto& c : cases) {
        GameOptions o;
        std::string error;
        EXPECT_FALSE(parseCommandLine(c.args, o, error)) << c.says;
        // A search rather than an equality check, so the message may carry more text around the
        // expected part.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // The app key must stay out of the message even when the mistake lies elsewhere, as with a
        // good key followed by --seed=x, or when a misspelt name has the key joined to it: only
        // the part before the = is echoed.
        EXPECT_EQ(error.find("SECRET"), std::string::npos) << error;
        // A line break inside an option has to come back as a backslash and an n, which keeps the
        // message on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

} // namespace
} // namespace sky::test
