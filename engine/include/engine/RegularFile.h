#pragma once
// Reading a file under a name the game does not control the contents of (the
// data directory, the resources): only a regular file is read, its open
// never blocks, and its size is bounded. A directory, FIFO, device or socket
// under the name, or a file larger than the bound, is skipped and logged, so
// one odd entry costs the caller that file and nothing else.
#include <cstddef>
#include <string>

namespace engine {

// The most a whole-file read takes unless its caller sets a smaller bound:
// far above any save, atlas, picture or sound the game has.
inline constexpr std::size_t kMaxFileBytes = std::size_t{32} << 20;

// Opens path read-only when it is a regular file of at most maxBytes: the
// open does not wait for a writer (O_NONBLOCK) and fstat decides before
// anything is read. The descriptor (the caller closes it), or -1 (logged
// unless the file is simply missing). size, when given, gets the file's size.
int openRegularFile(const std::string& path, std::size_t maxBytes, std::size_t* size = nullptr);

// The whole file, opened as above; false (out empty) when it was skipped or
// could not be read.
bool readRegularFile(const std::string& path, std::string& out, std::size_t maxBytes = kMaxFileBytes);

// At most its first n bytes, for a look at a header; false when skipped or
// unreadable.
bool readRegularFileHead(const std::string& path, std::string& out, std::size_t n,
                         std::size_t maxBytes = kMaxFileBytes);

} // namespace engine
