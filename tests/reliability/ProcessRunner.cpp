/*
 * Starts a program with fork and execv and gathers its output, its ending and its peak memory in
 * one result. The parent drains both pipes before it waits for the child. When a system call fails
 * in the parent, the result is returned as filled so far, so status -1 with signal 0 means that no
 * ending was seen.
 */
#include "reliability/ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tempa::test {

std::string Program(const std::string& name) {
    return std::string(TEMPA_BIN_DIR) + "/" + name;
}

SProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd, const std::function<void()>& setup) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // execv takes writable pointers ended by a null. They point into the strings of argv, which
    // must not change from here on.
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    SProcessResult r;
    // Pipes, not files: a file-size limit set up for the program must not cut its output.
    int out[2], err[2];
    if (::pipe(out) != 0) return r;
    if (::pipe(err) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return r;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        // Status 126 tells that the child could not be prepared, 127 that execv failed.
        if (in < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        if (setup) setup();
        ::execv(program.c_str(), cargv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return r;
    }
    // Both pipes are watched together: reading one to its end first could leave the child blocked
    // on the other once that is full.
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&r.out, &r.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll ignores a negative descriptor, so the loop goes on with the other pipe
                // alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const struct pollfd& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int raw = 0;
    struct rusage usage {};
    while (::wait4(pid, &raw, 0, &usage) < 0)
        if (errno != EINTR) return r;
    if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
    r.peakRssKb = usage.ru_maxrss;
    return r;
}

}  // namespace tempa::test
