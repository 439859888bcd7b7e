#pragma once
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "StoreLockHolder.h"

namespace sky::test {

// A fresh folder under the test's temp folder, removed with everything in it when the test ends.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::path(testing::TempDir()) / "skyport-store-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "could not make a temp folder from " << pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Starts `body` in a forked child. The child leaves through _exit with the code `body` returns (or
// dies on its own), so it never runs the rest of the test program.
template <typename Body> pid_t startChild(Body body) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    EXPECT_GT(pid, 0) << "fork failed";
    return pid;
}

// The child's wait status, or -1 when there is no child to wait for.
inline int waitForChild(pid_t pid) {
    int status = -1;
    if (pid > 0 && ::waitpid(pid, &status, 0) != pid) status = -1;
    return status;
}

template <typename Body> int runInChild(Body body) {
    return waitForChild(startChild(body));
}

inline bool exitedCleanly(int status) {
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The lock holder of StoreLockHolder.h, whose taking the lock is part of the test.
class LockHolder : public StoreLockHolder {
  public:
    explicit LockHolder(const std::string& path, std::chrono::milliseconds linger = {})
        : StoreLockHolder(path, linger) {
        EXPECT_TRUE(holding()) << "the other process could not take the lock of " << path;
    }
};

} // namespace sky::test
