#pragma once
// Durable whole-file replace, shared by FileUtils and the plist writer.
#include <string>

namespace engine::detail {

// Writes data to a temporary file next to path, fsyncs it, renames it over
// path and fsyncs the directory. On failure path is untouched, the temporary
// file is removed and error (when given) says why. Once the rename is done
// the write is stored: a directory sync that still fails after a few tries
// is logged, not reported as a failure.
bool writeFileAtomically(const std::string& path, const std::string& data, std::string* error = nullptr);

} // namespace engine::detail
