#pragma once
// Files: the writable directory, resource lookup through search paths,
// whole-file reads, existence checks, removal and atomic writes.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/RegularFile.h"

namespace engine {

class FileUtils {
public:
    static FileUtils& getInstance();

    // Directory for saves; always ends with '/'. Created on first use.
    // Desktop default: $XDG_DATA_HOME/quillbrook/ (when set, non-empty and
    // absolute), else ~/.local/share/quillbrook/. setWritablePath overrides;
    // setWritablePath("") goes back to the default.
    std::string getWritablePath();
    void setWritablePath(const std::string& dir);

    // Resource root and the search paths below it, tried in order before the
    // root itself (e.g. {"hd"}); an absolute search path is taken as it is.
    // The root defaults to $QUILLBROOK_RESOURCES when set, else to
    // ../share/quillbrook/ beside the executable when that folder exists (an
    // installed game, under any prefix), else to the build's resource folder.
    void setResourceRoot(const std::string& dir);
    const std::string& resourceRoot() const;
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& searchPaths() const;

    // Absolute path of a resource (or the path itself when it is already an
    // existing path); empty when not found.
    std::string fullPathForFilename(const std::string& name) const;
    // Whole contents of a resource or path; empty when missing, unreadable,
    // not a regular file or larger than maxBytes (see RegularFile.h).
    std::string getStringFromFile(const std::string& nameOrPath, std::size_t maxBytes = kMaxFileBytes) const;
    std::vector<std::uint8_t> getDataFromFile(const std::string& nameOrPath,
                                              std::size_t maxBytes = kMaxFileBytes) const;

    bool isFileExist(const std::string& path) const;
    bool removeFile(const std::string& path);
    // Durable replace: temp file in the same directory, fsync, rename, fsync dir.
    bool writeFileAtomically(const std::string& path, const std::string& data);
    // Keeps a damaged save for inspection and frees its name: renames path
    // to "<path>.damaged-YYYYMMDD-HHMMSS" (the game clock's local time, with
    // "-2", "-3"... when that name is taken). The new path, or "" when
    // nothing could be moved.
    std::string moveAsideDamaged(const std::string& path);

private:
    FileUtils();
    std::string writable_;
    std::string root_;
    std::vector<std::string> search_;
};

} // namespace engine
