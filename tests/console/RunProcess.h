/*
 * Starts the game executable with given arguments, input and environment, waits for it to end and
 * returns its exit code and both outputs as text. The three standard streams go through temporary
 * files, not pipes, so the whole input is written beforehand and the outputs are read only after
 * the process has ended. That suits fixed scripts, not a conversation that depends on earlier
 * answers. The including file must bring in gtest first, since its TempDir is used here.
 */
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace sky::test {

// The exit code stays -1 when the process could not be started. outLines() keeps blank lines as
// empty entries, but the line break at the very end adds none.
struct ProcessResult {
    int exitCode = -1;
    std::string out, err;
    std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
};

// Runs the game with `args`, feeding `input` on standard input; no shell is involved.
inline ProcessResult runGame(const std::vector<std::string>& args, const std::string& input,
                             const std::vector<std::string>& extraEnv = {}) {
    std::string base =
        ::testing::TempDir() + "/proc-" + std::to_string(getpid()) + "-" + std::to_string(rand());
    // The unnamed stream closes at the end of this statement, so the input is on disk before the
    // game opens it.
    std::ofstream(base + ".in") << input;
    std::vector<std::string> argStore{SKYPORT_EXE};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into argStore, which must not grow or change from here until the spawn.
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The extra variables replace those of the same name.
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string var = *e;
        bool replaced = false;
        for (auto& x : extraEnv)
            replaced |= var.substr(0, var.find('=') + 1) == x.substr(0, x.find('=') + 1);
        if (!replaced) envStore.push_back(var);
    }
    for (auto& e : extraEnv)
        envStore.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, (base + ".in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, (base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, (base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    ProcessResult r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // An end by signal is reported as a shell does: signal 9 gives 137.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&fa);
    auto slurp = [](const std::string& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    r.out = slurp(base + ".out");
    r.err = slurp(base + ".err");
    for (auto ext : {".in", ".out", ".err"})
        std::remove((base + ext).c_str());
    return r;
}

} // namespace sky::test
