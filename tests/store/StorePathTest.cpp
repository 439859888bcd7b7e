// Where the store file goes: the data folder rules and --data-dir.
#include "engine/store/SqliteStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace sky {
namespace {

// Sets (or, with nullopt, unsets) an environment variable for one scope and puts it back afterwards.
class EnvOverride {
  public:
    // The old value is copied before apply() runs, because setenv may invalidate the pointer
    // getenv returned.
    EnvOverride(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        apply(value);
    }
    ~EnvOverride() { apply(old_); }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

  private:
    // An empty string sets the variable to empty while nullopt removes it; the path cases below
    // need both.
    void apply(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }

    // Kept as a pointer, not copied, so the name must outlive this object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

struct PathCase {
    const char* name;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string expected;
};

TEST(StorePath, DefaultFollowsXdgDataHomeThenHome) {
    // Empty and relative values of XDG_DATA_HOME count as unset and fall back to HOME, as "data"
    // shows.
    const std::vector<PathCase> cases = {
        {"XDG_DATA_HOME set", "/srv/data", "/home/mira", "/srv/data/skyport/progress.db"},
        {"XDG_DATA_HOME with a trailing slash", "/srv/data/", "/home/mira", "/srv/data/skyport/progress.db"},
        {"XDG_DATA_HOME empty", "", "/home/mira", "/home/mira/.local/share/skyport/progress.db"},
        {"XDG_DATA_HOME unset", std::nullopt, "/home/mira", "/home/mira/.local/share/skyport/progress.db"},
        {"XDG_DATA_HOME relative", "data", "/home/mira", "/home/mira/.local/share/skyport/progress.db"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both overrides end with each pass, so every case starts from the real environment.
        EnvOverride xdg("XDG_DATA_HOME", c.xdgDataHome);
        EnvOverride home("HOME", c.home);
        EXPECT_EQ(defaultStorePath(), c.expected);
    }
}

TEST(StorePath, DataDirHoldsTheStoreFile) {
    // With or without a trailing slash exactly one separator precedes the file name, and a
    // relative folder stays relative.
    EXPECT_EQ(storePathInDir("/mnt/usb/skyport"), "/mnt/usb/skyport/progress.db");
    EXPECT_EQ(storePathInDir("/mnt/usb/skyport/"), "/mnt/usb/skyport/progress.db");
    EXPECT_EQ(storePathInDir("saves"), "saves/progress.db");
}

} // namespace
} // namespace sky
