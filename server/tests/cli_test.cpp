// The standalone program: arguments, serving, and a clean stop on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Child {
    pid_t pid = -1;
    int err = -1;  // read end of its stderr
};

Child spawn(std::vector<std::string> args, const char* accessKey = nullptr) {
    // Everything the child needs is built before the fork.
    std::string exe = QB_SERVER_EXE;
    std::vector<char*> argv{exe.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string key = std::string("QUILLBROOK_ACCESS_KEY=") + (accessKey ? accessKey : "");
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QUILLBROOK_ACCESS_KEY=", 0) != 0) envp.push_back(*e);
    if (accessKey) envp.push_back(key.data());
    envp.push_back(nullptr);
    int pipefd[2];
    if (::pipe(pipefd) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipefd[1], 2);
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        ::execve(exe.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipefd[1]);
    return {pid, pipefd[0]};
}

// Reads the child's stderr until `what` arrives, or its end when `what` is
// empty (bounded).
std::string readUntil(int fd, const std::string& what) {
    std::string text;
    char buf[512];
    for (int i = 0; i < 500 && (what.empty() || text.find(what) == std::string::npos); ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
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

} // namespace

TEST(StandaloneServer, BadArgumentsGiveTheUsage) {
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"--port", "x", "--db", "a.db"},
                                          {"--db", "a.db"}, {"--port", "0"}, {"--port", "0", "--db", "a", "--what"}}) {
        Child c = spawn(args);
        ASSERT_GT(c.pid, 0);
        EXPECT_NE(readUntil(c.err, "usage:").find("usage:"), std::string::npos);
        EXPECT_EQ(waitExit(c.pid), 2);
        ::close(c.err);
    }
}

TEST(StandaloneServer, ServesAndStopsCleanlyOnSigterm) {
    auto dir = fs::temp_directory_path() / ("qb_cli_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Child c = spawn({"--port", "0", "--db", (dir / "s.db").string()}, "abcdefghijk");
    ASSERT_GT(c.pid, 0);
    std::string out = readUntil(c.err, "\n");
    auto at = out.find("listening on 127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << out;
    int port = std::atoi(out.c_str() + at + 23);
    ASSERT_GT(port, 0);

    httplib::Client client("127.0.0.1", port);
    auto reg = client.Post("/owners.php", "&ownerName=tama&uuid=dev-secret-1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->body, "1");
    // The key comes from the environment.
    auto list = client.Post("/getlist.php", "&k=abcdefghijk", "application/x-www-form-urlencoded");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, "[]");

    ::kill(c.pid, SIGTERM);
    std::string log = out + readUntil(c.err, "");
    EXPECT_NE(log.find("stopping"), std::string::npos) << log;
    EXPECT_EQ(waitExit(c.pid), 0);
    EXPECT_NE(log.find("POST /owners.php 200"), std::string::npos) << log;
    EXPECT_EQ(log.find("dev-secret-1"), std::string::npos);
    EXPECT_EQ(log.find("abcdefghijk"), std::string::npos);
    ::close(c.err);
    fs::remove_all(dir);
}
