// The game next to another program that holds its progress store (a second copy saving, a backup, a
// shell in a transaction): frames go on without waiting and keep what they could not save, and the
// console's `set` answers ok only for a value that is on disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "../flow/GameFixture.h"
#include "RunProcess.h"
#include "tests/store/StoreTestSupport.h"

namespace sky::test {
namespace {

// The stored value of `key` as another program reads it from the file, "" when absent.
std::string onDisk(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_stmt* read = nullptr;
    std::string value;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM progress WHERE key = ?1", -1, &read, nullptr) ==
            SQLITE_OK &&
        sqlite3_bind_text(read, 1, key.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(read) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
    sqlite3_finalize(read);
    sqlite3_close(db);
    return value;
}

using HeldStoreFixture = GameFixture;

TEST_F(HeldStoreFixture, FramesKeepWhatAHeldStoreRefusedAndSaveItOnceItIsLetGo) {
    frames(1);
    const std::string path = (dataDir / "progress.db").string();
    LockHolder other(path);
    ASSERT_TRUE(other.holding());
    // What a script does in a frame: the held store refuses at once, the game keeps the value.
    EXPECT_FALSE(game->store().setInt("CurrentBus", 3));
    EXPECT_EQ(run("get CurrentBus"), "3");
    frames(3 * 60); // the game's own tries are refused too
    EXPECT_EQ(onDisk(path, "CurrentBus"), "");

    ASSERT_TRUE(other.finish());
    frames(61); // within a second of frames the kept value gets its next try
    EXPECT_EQ(onDisk(path, "CurrentBus"), "3");
    std::vector<std::string> log = game->engine().log().drain();
    ASSERT_EQ(log.size(), 2u) << testing::PrintToString(log);
    EXPECT_NE(log[0].find("keeping it and trying again"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("saved again"), std::string::npos) << log[1];
}

// The game with its standard input and output on pipes, for a conversation one line at a time.
class GameProcess {
  public:
    explicit GameProcess(const std::vector<std::string>& args) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        std::vector<std::string> argStore{SKYPORT_EXE};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~GameProcess() {
        kill();
        ::close(in_);
        ::close(out_);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Sends one command and returns its answer line ("" when the game said nothing more).
    std::string ask(const std::string& command) {
        std::string line = command + "\n";
        if (::write(in_, line.data(), line.size()) != ssize_t(line.size())) return "";
        std::string answer;
        char c;
        while (::read(out_, &c, 1) == 1 && c != '\n')
            answer += c;
        return answer;
    }
    // Kills the game as a crash or a power cut would end it: nothing of it runs after this.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
};

TEST_F(HeldStoreFixture, SetAnswersOkOnlyForAValueOnDiskEvenWhenTheStoreWasHeld) {
    const std::string path = (dataDir / "progress.db").string();
    const std::vector<std::string> args{"--headless", "--data-dir", dataDir.string()};
    {
        // It lets go a moment after the `set` comes: the `set` has to wait for it.
        LockHolder other(path, std::chrono::milliseconds(300));
        ASSERT_TRUE(other.holding());
        GameProcess copy(args);
        EXPECT_EQ(copy.ask("frames 60"), "ok") << "frames do not wait for the held store";
        other.letGo();
        EXPECT_EQ(copy.ask("set TotalLevelsUnlocked 7"), "ok");
        copy.kill();
        EXPECT_TRUE(other.finish());
    }
    EXPECT_EQ(onDisk(path, "TotalLevelsUnlocked"), "7") << "acknowledged, so it survives the kill";
    {
        LockHolder other(path); // holds on past the game's whole wait
        ASSERT_TRUE(other.holding());
        GameProcess copy(args);
        std::string answer = copy.ask("set TotalLevelsUnlocked 9");
        EXPECT_EQ(answer.rfind("error: the progress store refused to save \"TotalLevelsUnlocked\"", 0), 0u)
            << answer;
        EXPECT_EQ(copy.ask("get TotalLevelsUnlocked"), "9") << "the game holds the value";
        copy.kill();
    }
    EXPECT_EQ(onDisk(path, "TotalLevelsUnlocked"), "7")
        << "never acknowledged, the killed game's value is gone";
}

} // namespace
} // namespace sky::test
