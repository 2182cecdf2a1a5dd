#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace glomeran {

// Starting the programs of these tests: environment changes (a value of
// nullopt removes the variable), standard input from /dev/null, standard
// output and error captured.

using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

struct Spawned {
    pid_t pid = -1;
    int out = -1; // read ends
    int err = -1;
};

// extraFd stays open in the program; a terminal given as terminal becomes
// its controlling terminal and standard input, with the program in its
// foreground process group.
inline Spawned spawnProgram(const std::vector<std::string>& args, const EnvironmentChanges& env, int extraFd = -1,
                            int terminal = -1)
{
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return {};
    Spawned s;
    s.pid = fork();
    if (s.pid == 0) {
        for (const auto& [name, value] : env) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        if (terminal >= 0) {
            setsid();
            ioctl(terminal, TIOCSCTTY, 0);
            dup2(terminal, 0);
        } else {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
        }
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        if (extraFd >= 0)
            fcntl(extraFd, F_SETFD, 0); // stays open across exec
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    s.out = out[0];
    s.err = err[0];
    fcntl(s.out, F_SETFL, O_NONBLOCK);
    fcntl(s.err, F_SETFL, O_NONBLOCK);
    return s;
}

inline void drain(int fd, std::string& into)
{
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        into.append(buffer, static_cast<size_t>(n));
}

struct Finished {
    bool exited = false; // false: still running at the deadline (then killed)
    int status = -1;     // exit status, or -signal
    std::string out;
    std::string err;
};

// Waits for the process up to timeout; one that is still running then is killed.
inline Finished finish(Spawned& s, std::chrono::milliseconds timeout)
{
    Finished f;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        drain(s.out, f.out);
        drain(s.err, f.err);
        const pid_t r = waitpid(s.pid, &status, WNOHANG);
        if (r == s.pid) {
            f.exited = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(s.pid, SIGKILL);
            waitpid(s.pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    drain(s.out, f.out);
    drain(s.err, f.err);
    close(s.out);
    close(s.err);
    s.pid = -1;
    if (WIFEXITED(status))
        f.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        f.status = -WTERMSIG(status);
    return f;
}

inline Finished runProgram(const std::vector<std::string>& args, const EnvironmentChanges& env,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    Spawned s = spawnProgram(args, env);
    return finish(s, timeout);
}

} // namespace glomeran
