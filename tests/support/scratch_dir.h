#pragma once

#include <string>
#include <vector>

namespace glomeran {

// A new directory under /tmp for one test, removed with all it holds (links
// not followed, permissions taken back first) when it goes.
struct ScratchDirectory {
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    std::string path;
};

// A file system of 64 KiB of its own at path (made if missing), for as long
// as it lives; mounted only for root.
struct SmallFileSystem {
    explicit SmallFileSystem(const std::string& path);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    std::string path;
    bool mounted = false;
};

// The names in dir but "." and "..", sorted.
std::vector<std::string> directoryEntries(const std::string& dir);

std::string fileContent(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

} // namespace glomeran
