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

// Another process that takes the store's write lock with plain SQLite, as a second copy of the game
// saving or a shell in a transaction does. It holds it until letGo(), and `linger` longer: a write
// made right after letGo() finds the file still held and has to wait for it.
class LockHolder {
  public:
    explicit LockHolder(const std::string& path, std::chrono::milliseconds linger = {}) {
        int held[2], release[2];
        if (::pipe2(held, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
        pid_ = startChild([&] {
            ::close(held[0]);
            ::close(release[1]);
            sqlite3* db = nullptr;
            bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            char byte = ok ? 'y' : 'n';
            if (::write(held[1], &byte, 1) != 1 || !ok) return 10;
            (void)::read(release[0], &byte, 1); // returns once the parent closes its end
            std::this_thread::sleep_for(linger);
            return sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 11;
        });
        ::close(held[1]);
        ::close(release[0]);
        release_ = release[1];
        char byte = 'n';
        holding_ = ::read(held[0], &byte, 1) == 1 && byte == 'y';
        ::close(held[0]);
        EXPECT_TRUE(holding_) << "the other process could not take the lock of " << path;
    }
    ~LockHolder() { finish(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holding() const { return holding_; }
    // Tells the holder to let go after its linger; returns at once.
    void letGo() {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
    }
    // Lets go and waits until the lock is free; true when the holder did all it was asked.
    bool finish() {
        letGo();
        if (pid_ <= 0) return false;
        bool clean = exitedCleanly(waitForChild(pid_));
        pid_ = -1;
        return clean;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

} // namespace sky::test
