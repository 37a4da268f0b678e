/*
 * Small helpers over the standard streams and filesystem for tests; a failing stream stays silent
 * here, while a failing folder call throws.
 */
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace torvex::test {

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    // A bare file name such as "a.txt" has no parent folder to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so without the sort a comparison with a fixed list
    // could differ between machines.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace torvex::test
