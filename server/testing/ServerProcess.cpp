/*
 * Starts a program as a child process and follows it through its stderr, its /proc entry and its
 * exit status. spawnServer returns the pid and the pipe's read end; listeningPort reads that pipe
 * through readUntil, and text once read is gone from it, so callers must keep what they get.
 * waitExit reaps the child, after which its pid must not be used.
 */
#include "ServerProcess.h"

#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace qbtest {

ServerProcess spawnServer(const std::string& exePath, std::vector<std::string> args, const char* accessKey,
                          const passwd* runAs, rlim_t openFiles) {
    // Everything the child needs is built before the fork.
    std::string exe = exePath;
    std::vector<char*> argv{exe.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string key = std::string("QUILLBROOK_ACCESS_KEY=") + (accessKey ? accessKey : "");
    std::vector<char*> envp;
    // The caller's own key is left out, so that a null accessKey gives a child without one, not
    // with an inherited one.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QUILLBROOK_ACCESS_KEY=", 0) != 0) envp.push_back(*e);
    if (accessKey) envp.push_back(key.data());
    envp.push_back(nullptr);
    int pipefd[2];
    if (::pipe(pipefd) != 0) return {};
    // Compared with getppid() in the child: a parent that died before prctl() would send no death
    // signal.
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // Group first: once setuid() has given up root, setgid() would be refused.
        if (runAs && (::setgid(runAs->pw_gid) != 0 || ::setuid(runAs->pw_uid) != 0)) ::_exit(126);
        const rlimit files{openFiles, openFiles};
        if (openFiles && ::setrlimit(RLIMIT_NOFILE, &files) != 0) ::_exit(126);
        // A test that stops at a failed assertion never stops its server:
        // the server ends with the test program rather than outliving it
        // and holding the test runner's output open. Set after setuid,
        // which clears it.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(126);
        ::dup2(pipefd[1], 2);
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        ::execve(exe.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipefd[1]);
    return {pid, pipefd[0]};
}

std::string readUntil(int fd, const std::string& what) {
    std::string text;
    char buf[512];
    // 500 polls of at most 10 ms make the bound; a poll that brings data uses up a round too.
    for (int i = 0; i < 500 && (what.empty() || text.find(what) == std::string::npos); ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

int listeningPort(int fd, std::string* out) {
    *out += readUntil(fd, "listening on ");
    auto at = out->find("listening on ");
    if (at == std::string::npos) return 0;
    // The port may come in a later read than the words before it, so it is parsed only once the
    // line is whole.
    while (out->find('\n', at) == std::string::npos) {
        std::string more = readUntil(fd, "\n");
        if (more.empty()) return 0;
        *out += more;
    }
    auto colon = out->find(':', at + 13);
    return colon == std::string::npos ? 0 : std::atoi(out->c_str() + colon + 1);
}

long residentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int waitExit(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -2;
}

} // namespace qbtest
