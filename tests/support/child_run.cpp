/*
 * Runs the PEELRUN_BINARY program as a child process, waits for it to end and returns its exit
 * code, peak memory and printed text. Both output streams go to one file, which is read back after
 * the wait.
 */
#include "support/child_run.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace peel::test {

ChildRun runPeelrun(const std::vector<std::string>& args, const std::filesystem::path& outputFile) {
    ChildRun run;
    std::vector<std::string> words{PEELRUN_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of words, which must not change before execv.
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        execv(argv[0], argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and buffers copied from the
        // parent.
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    // A child ended by a signal has no exit code and gives -1.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakResidentBytes = uint64_t(usage.ru_maxrss) * 1024; // Linux reports kilobytes
    std::ifstream in(outputFile);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

} // namespace peel::test
