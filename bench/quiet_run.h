#pragma once
// Benchmarks that run the game as a separate process: `args` spawned with its
// output discarded, waited for, with what the kernel counted of it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace peel::bench {

struct QuietRun {
    bool ok = false;        // started, and exited with 0
    struct rusage usage {}; // ru_maxrss: its peak resident kilobytes
};

inline QuietRun quietRun(const std::vector<std::string>& args) {
    QuietRun run;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (started != 0) return run;
    int status = 0;
    while (wait4(pid, &status, 0, &run.usage) < 0 && errno == EINTR) {
    }
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace peel::bench
