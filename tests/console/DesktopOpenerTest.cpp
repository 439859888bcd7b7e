/*
 * Checks that DesktopOpener passes a web address to the program it was built with as exactly one
 * argument, and that it reports an error for other addresses or a program that can't be started. A
 * small shell script plays the browser and records its arguments in a file, which the test waits
 * for and compares with the address.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../TestFolder.h"
#include "app/DesktopOpener.h"

namespace sky::test {
namespace {

namespace fs = std::filesystem;

TEST(DesktopOpener, StartsTheProgramWithTheAddressAsOneArgumentAndRefusesTheRest) {
    fs::path dir = freshTestFolder("opener");
    // A stand-in browser that writes down the arguments it was given, one a line.
    fs::path program = dir / "browser";
    // The list is written under a .part name and then renamed, so once browser.args exists it is
    // complete and the wait below can't read half of it.
    std::ofstream(program)
        << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n";
    fs::permissions(program, fs::perms::owner_all);
    DesktopOpener opener(program.string());
    std::string error;
    // A shell evaluating this text would expand ${IFS} to white space and create the file x; the
    // address itself contains no space.
    const std::string touch = "touch${IFS}" + (dir / "x").string();
    const std::string address = "https://skyport.example/games?a=1&b=$(" + touch + ");`" + touch + "`";
    ASSERT_TRUE(opener.open(address, error)) << error;
    fs::path args = dir / "browser.args";
    // The script runs in its own process, so poll for its file: 500 waits of 10 ms, about 5
    // seconds at most.
    for (int i = 0; i < 500 && !fs::exists(args); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(args);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), address + "\n") << "one argument, no shell in between";
    EXPECT_FALSE(fs::exists(dir / "x"));

    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "https://a b", "https:///x"}) {
        EXPECT_FALSE(opener.open(bad, error)) << bad;
        EXPECT_EQ(error, "not an http or https address");
    }
    DesktopOpener missing((dir / "no-such-browser").string());
    EXPECT_FALSE(missing.open("https://skyport.example/", error));
    EXPECT_NE(error.find("could not start"), std::string::npos) << error;
    fs::remove_all(dir);
}

} // namespace
} // namespace sky::test
