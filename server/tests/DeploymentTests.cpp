// The deployment the README describes, run for real: Debian's nginx with the
// README's configuration (TLS with a certificate made here, limits per
// client) in front of two standalone servers on one PostgreSQL. A player
// registers and plays through it, and the framing table goes through it
// too: whatever nginx makes of each case, no byte of it reaches a server as
// a request of its own.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LoopbackSocket.h"
#include "ServerProcess.h"
#include "TestBackend.h"

namespace fs = std::filesystem;
using qbtest::Backend;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The nginx block of the README (its indented lines from "upstream
// quillbrook {" on), as an operator would copy it.
std::string readmeNginxConfig() {
    std::istringstream in(readFile(QB_SERVER_README));
    std::string line, block;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "    upstream quillbrook {") inside = true;
        if (!inside) continue;
        if (!line.empty() && line.rfind("    ", 0) != 0) break;
        block += (line.empty() ? line : line.substr(4)) + "\n";
    }
    return block;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A TLS client that sends raw bytes, as a player (or an attacker) would
// over the internet; it trusts the test's own certificate for game.example.
class TlsClient {
public:
    explicit TlsClient(const std::string& caFile) : ctx_(SSL_CTX_new(TLS_client_method())) {
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_load_verify_locations(ctx_, caFile.c_str(), nullptr);
    }
    ~TlsClient() { SSL_CTX_free(ctx_); }
    // What came back until the connection closed or went quiet; "<tls>" when
    // the handshake failed.
    std::string exchange(int port, const std::string& bytes) {
        int fd = qbtest::connectLoopback(port);
        if (fd < 0) return "<no connection>";
        SSL* ssl = SSL_new(ctx_);
        SSL_set_fd(ssl, fd);
        SSL_set_tlsext_host_name(ssl, "game.example");
        SSL_set1_host(ssl, "game.example");
        std::string reply;
        if (SSL_connect(ssl) != 1) {
            reply = "<tls>";
        } else {
            SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
            char buf[4096];
            for (;;) {
                pollfd p{fd, POLLIN, 0};
                if (SSL_pending(ssl) == 0 && ::poll(&p, 1, 1500) <= 0) break;
                const int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0) break;
                reply.append(buf, static_cast<std::size_t>(n));
            }
        }
        SSL_free(ssl);
        ::close(fd);
        return reply;
    }

private:
    SSL_CTX* ctx_;
};

std::string body(const std::string& reply) {
    const auto at = reply.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : reply.substr(at + 4);
}

std::string post(const std::string& path, const std::string& form) {
    return "POST " + path + " HTTP/1.1\r\nHost: game.example\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " + std::to_string(form.size()) + "\r\nConnection: close\r\n\r\n" + form;
}

} // namespace

TEST(PostgresDeployment, TheReadmesNginxPassesNoHiddenRequestToTheServers) {
    const fs::path dir = fs::temp_directory_path() / ("qb_deploy_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;
    const std::string db = qbtest::databaseFor(Backend::Postgres, {}, &error);
    ASSERT_FALSE(db.empty()) << error;

    // Two servers on one database, as the README starts them.
    std::vector<qbtest::ServerProcess> servers;
    std::vector<int> ports;
    std::vector<std::string> logs(2);
    for (int i = 0; i < 2; ++i) {
        servers.push_back(qbtest::spawnServer(QB_SERVER_EXE, {"--host", "127.0.0.1", "--port", "0", "--db", db,
                                                              "--threads", "2", "--trusted-proxy", "127.0.0.1"}));
        ports.push_back(qbtest::listeningPort(servers.back().err, &logs[static_cast<std::size_t>(i)]));
        ASSERT_GT(ports.back(), 0) << logs[static_cast<std::size_t>(i)];
    }

    // The README's configuration with this machine's ports and a certificate
    // of the test's own.
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=game.example "
                           "-addext subjectAltName=DNS:game.example -keyout " + key + " -out " + cert +
                           " >/dev/null 2>&1").c_str()),
              0);
    std::string site = readmeNginxConfig();
    ASSERT_NE(site.find("upstream quillbrook"), std::string::npos) << "no nginx block in the README";
    const int tlsPort = freePort();
    replaceAll(site, "127.0.0.1:8081", "127.0.0.1:" + std::to_string(ports[0]));
    replaceAll(site, "127.0.0.1:8082", "127.0.0.1:" + std::to_string(ports[1]));
    replaceAll(site, "listen 443 ssl", "listen 127.0.0.1:" + std::to_string(tlsPort) + " ssl");
    replaceAll(site, "/etc/letsencrypt/live/game.example/fullchain.pem", cert);
    replaceAll(site, "/etc/letsencrypt/live/game.example/privkey.pem", key);
    const std::string d = dir.string();
    std::ofstream(dir / "nginx.conf") << "daemon off;\nmaster_process off;\npid " << d << "/nginx.pid;\nerror_log "
                                      << d << "/error.log info;\nevents { worker_connections 128; }\nhttp {\n"
                                      << "log_format forwarded '$request_method $uri $upstream_addr';\n"
                                      << "access_log " << d << "/access.log forwarded;\nclient_body_temp_path " << d << "/body;\n"
                                      << "proxy_temp_path " << d << "/proxy;\nfastcgi_temp_path " << d << "/fcgi;\n"
                                      << "uwsgi_temp_path " << d << "/uwsgi;\nscgi_temp_path " << d << "/scgi;\n"
                                      << site << "}\n";
    const pid_t nginx = ::fork();
    if (nginx == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // gone with the test, even one stopped by a failed assertion
        ::execl("/usr/sbin/nginx", "nginx", "-p", d.c_str(), "-c", (d + "/nginx.conf").c_str(), "-e",
                (d + "/error.log").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bool up = false;
    for (int i = 0; i < 500 && !up; ++i) {
        int fd = qbtest::connectLoopback(tlsPort);
        up = fd >= 0;
        if (fd >= 0) ::close(fd);
        else ::usleep(10000);
    }
    ASSERT_TRUE(up) << "nginx did not start (tools/install-deps.sh installs it):\n" << readFile(dir / "error.log");

    // A player's life through the proxy.
    TlsClient client(cert);
    const std::string reg = body(client.exchange(tlsPort, post("/owners.php", "&ownerName=tama&uuid=device-1")));
    std::smatch owner;
    ASSERT_TRUE(std::regex_match(reg, owner, std::regex("([0-9]+),([0-9a-f]{32})"))) << reg;
    const std::string me = "&ownerNo=" + owner[1].str() + "&secret=" + owner[2].str();
    for (int cat = 1; cat <= 5; ++cat)
        EXPECT_EQ(body(client.exchange(tlsPort, post("/bye.php", "&cat_no=" + std::to_string(cat) +
                                                                     "&arrival=2026-12-22%2001:02:03&type=3&priceA=40"
                                                                     "&priceB=3&percent=90" + me))),
                  "90");
    EXPECT_EQ(body(client.exchange(tlsPort, post("/ranking_3.php", "&type=1&ownerNo=" + owner[1].str()))),
              "1," + owner[1].str() + ",5,tama,1");

    // The framing table, each case hiding a rename of that owner behind the
    // bytes a lenient reader would take as the end of the request.
    const std::string hidden = post("/owner_name.php", "&owner=hijacked" + me);
    const std::string line = "POST /ntimer_2016.php HTTP/1.1\r\nHost: game.example\r\n";
    char hiddenSize[16];
    std::snprintf(hiddenSize, sizeof hiddenSize, "%zx", hidden.size());
    const std::vector<std::string> cases = {
        line + "Content-Length:\r\n " + std::to_string(hidden.size()) + "\r\n\r\n" + hidden,
        line + "Transfer-Encoding : chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n" + hidden,
        line + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + hidden,
        line + "Transfer-Encoding: chunked\r\nContent-Length: 4\r\n\r\n" + hiddenSize + "\r\n" + hidden + "\r\n0\r\n\r\n",
        line + "Transfer-Encoding: xchunked\r\n\r\n0\r\n\r\n" + hidden,
        line + "Transfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n" + hidden,
        line + "Content-Length: 0\r\nContent-Length: " + std::to_string(hidden.size()) + "\r\n\r\n" + hidden,
        line + "X-A: a" + std::string(1, '\0') + "b\r\nContent-Length: 0\r\n\r\n" + hidden,
        line + "X-A: a\nContent-Length: 0\r\n\r\n" + hidden,
        line + "X-A: a\rContent-Length: 0\r\n\r\n" + hidden,
    };
    for (const auto& c : cases) client.exchange(tlsPort, c);

    ::kill(nginx, SIGQUIT);
    ::waitpid(nginx, nullptr, 0);
    // Every request a server saw is one nginx forwarded: the same requests,
    // by method and path, in both logs. A hidden request would be one more
    // on the servers' side.
    std::multiset<std::string> forwarded, served;
    std::istringstream access(readFile(dir / "access.log"));
    for (std::string entry; std::getline(access, entry);) {
        std::istringstream words(entry);
        std::string method, path, upstream;
        words >> method >> path >> upstream;
        if (upstream != "-") forwarded.insert(method + " " + path);
    }
    for (std::size_t i = 0; i < servers.size(); ++i) {
        ::kill(servers[i].pid, SIGTERM);
        logs[i] += qbtest::readUntil(servers[i].err, "");
        EXPECT_EQ(qbtest::waitExit(servers[i].pid), 0) << logs[i];
        ::close(servers[i].err);
        std::istringstream lines(logs[i]);
        std::smatch m;
        for (std::string entry; std::getline(lines, entry);)
            if (std::regex_search(entry, m, std::regex(" (GET|POST|HEAD|\\(other\\)) (/[^ ]*|\\(other\\)) [0-9]{3} ")))
                served.insert(m[1].str() + " " + m[2].str());
    }
    EXPECT_EQ(served, forwarded) << logs[0] << logs[1];
    EXPECT_GE(served.size(), 7u) << "the player's requests went through";
    // Each server took its share: both were behind the proxy.
    for (const auto& log : logs) EXPECT_NE(log.find("127.0.0.1 POST /bye.php 200 taken"), std::string::npos) << log;
    fs::remove_all(dir);
}
