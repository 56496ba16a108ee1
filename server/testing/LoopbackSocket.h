#pragma once
// Raw TCP on 127.0.0.1, for sending what no HTTP client would.
#include <string>

namespace qbtest {

// A connected socket, or -1.
int connectLoopback(int port);
// Sends everything (no SIGPIPE); false once the peer is gone.
bool sendAll(int fd, const std::string& data);

} // namespace qbtest
