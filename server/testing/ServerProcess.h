#pragma once
// The standalone server as a child process, for the tests and benchmarks
// that start it as an operator would: its stderr (the log) comes back
// through a pipe.
#include <pwd.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace qbtest {

struct ServerProcess {
    pid_t pid = -1;
    int err = -1;  // read end of its stderr
};

// exe with args; accessKey: QUILLBROOK_ACCESS_KEY (none when null); runAs:
// a user the child runs as (the tests may run as root, who can write any
// file); openFiles: its open-file limit, when given.
ServerProcess spawnServer(const std::string& exe, std::vector<std::string> args, const char* accessKey = nullptr,
                          const passwd* runAs = nullptr, rlim_t openFiles = 0);
// Reads the child's stderr until `what` arrives, or its end when `what` is
// empty (bounded: about 5 s).
std::string readUntil(int fd, const std::string& what);
// Reads the child's stderr up to its "listening on ADDR:PORT" line; the
// port, or 0. Everything read is appended to *out.
int listeningPort(int fd, std::string* out);
// A process's resident memory (VmRSS) in KiB, or -1.
long residentKiB(pid_t pid);
// Its exit status; -1 when a signal ended it, -2 when it had to be killed
// after about 5 s.
int waitExit(pid_t pid);

} // namespace qbtest
