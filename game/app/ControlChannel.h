#pragma once
// A Unix socket on which a program outside the process drives the running
// game with play-script commands and reads what it shows.
//
// Framing: the client sends one command per line ("\n", "\r\n" accepted),
// in the play-script language; every line, blank or comment lines too, is
// answered by exactly one line of JSON, in order:
//   {"ok":true,"clock":T,"frame":N}                   the command ran
//   {"ok":true,"clock":T,"frame":N,"scene":{...}}     `dump` with no file
//   {"ok":false,"clock":T,"frame":N,"error":"..."}    refused or failed
// T is the game clock (seconds since the epoch) and N the frames run so far,
// both after the command. After the answer to `quit` the game ends.
//
// Commands run between frames: the frames a command asks for (wait, tap,
// drag...) run before it is answered. Only the owner's user may connect
// (the socket is made 0600 and each peer's user is checked); any number of
// clients may be connected, each answered on its own connection.
#include <memory>
#include <string>
#include <vector>

class ScriptRunner;

class ControlChannel {
public:
    // Listens at path. A stale socket file there (nobody listening) is
    // replaced; any other file, or a socket a live game listens on, is
    // refused. nullptr with error set when it cannot listen.
    static std::unique_ptr<ControlChannel> listen(const std::string& path, std::string& error);
    // Closes every connection and removes the socket file.
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // Runs every command that has arrived, each through the runner. wait:
    // first sleep until at least one command arrives (no frames run, the
    // game clock stands still). False once `quit` was answered or the app
    // ended; then nothing more is read.
    bool serve(ScriptRunner& runner, bool wait);

private:
    struct Client {
        int fd = -1;
        std::string pending;  // bytes received after the last full line
        int lines = 0;        // lines answered, for "line N" in errors
        bool hungUp = false;  // sent all it will send: its last lines are still answered
    };

    ControlChannel(int listener, std::string path);
    void accept();
    // Reads what the client sent; false when it broke the rules.
    bool receive(Client& client);
    // Runs one line and answers it; false when the channel is to end.
    bool answer(Client& client, const std::string& line, ScriptRunner& runner);
    bool send(Client& client, const std::string& reply);
    // Answers that a line is too long; false (the client is to be dropped).
    bool refuseLongLine(Client& client);

    int listener_;
    std::string path_;
    std::vector<Client> clients_;
    bool ended_ = false;
};
