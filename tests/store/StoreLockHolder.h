#pragma once
#include <sqlite3.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace sky::test {

// Another process that takes the store's write lock with plain SQLite, as a second copy of the game
// saving or a shell in a transaction does. It holds it until letGo(), and `linger` longer: a write
// made right after letGo() finds the file still held and has to wait for it. Free of the test
// framework, so the store's benchmarks hold the lock the same way the tests do.
class StoreLockHolder {
  public:
    explicit StoreLockHolder(const std::string& path, std::chrono::milliseconds linger = {}) {
        int held[2], release[2];
        if (::pipe2(held, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) { // the child leaves through _exit, never running the rest of the program
            ::close(held[0]);
            ::close(release[1]);
            sqlite3* db = nullptr;
            bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            char byte = ok ? 'y' : 'n';
            if (::write(held[1], &byte, 1) != 1 || !ok) ::_exit(10);
            (void)::read(release[0], &byte, 1); // returns once the parent closes its end
            std::this_thread::sleep_for(linger);
            ::_exit(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 11);
        }
        ::close(held[1]);
        ::close(release[0]);
        release_ = release[1];
        char byte = 'n';
        holding_ = pid_ > 0 && ::read(held[0], &byte, 1) == 1 && byte == 'y';
        ::close(held[0]);
    }
    ~StoreLockHolder() { finish(); }
    StoreLockHolder(const StoreLockHolder&) = delete;
    StoreLockHolder& operator=(const StoreLockHolder&) = delete;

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
        int status = -1;
        bool clean = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        pid_ = -1;
        return clean;
    }

  private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

} // namespace sky::test
