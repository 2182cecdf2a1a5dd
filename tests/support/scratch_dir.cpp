#include "support/scratch_dir.h"

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace glomeran {

ScratchDirectory::ScratchDirectory()
{
    char pattern[] = "/tmp/glomeran-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        std::abort();
    path = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    chmod(path.c_str(), 0700);
    for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            chmod(it->path().c_str(), 0700);
    fs::remove_all(path, ignored);
}

SmallFileSystem::SmallFileSystem(const std::string& at) : path(at)
{
    mkdir(path.c_str(), 0700);
    mounted = geteuid() == 0 && mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    if (mounted)
        umount2(path.c_str(), MNT_DETACH);
}

std::vector<std::string> directoryEntries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string fileContent(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace glomeran
