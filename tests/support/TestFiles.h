#pragma once
// Reading and writing raw test files, for tests that prepare or inspect what is on disk.
#include <filesystem>
#include <string>
#include <vector>

namespace torvex::test {

// Writes the bytes as the whole file, creating its folders.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// The file's bytes; empty when it can't be read.
std::string ReadBytes(const std::filesystem::path& path);
// The names of the folder's entries, sorted.
std::vector<std::string> FileNames(const std::filesystem::path& folder);

}  // namespace torvex::test
