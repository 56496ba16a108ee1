#pragma once
// Raw TCP on 127.0.0.1, for sending what no HTTP client would.
#include <chrono>
#include <string>

namespace qbtest {

// A connected socket, or -1. `from`: the local address to connect from
// (any of 127.0.0.0/8), so that a test can be a second client address.
int connectLoopback(int port, const char* from = nullptr);
// Sends everything (no SIGPIPE); false once the peer is gone.
bool sendAll(int fd, const std::string& data);
// What the peer sent until it closed the connection or stayed quiet for
// `quiet`.
std::string readUntilQuiet(int fd, std::chrono::milliseconds quiet);
// True once the peer has closed the connection (end of stream or reset)
// within `limit`; what arrived before is dropped.
bool closedWithin(int fd, std::chrono::milliseconds limit);

} // namespace qbtest
