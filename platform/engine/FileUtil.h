#pragma once
// Whole-file reads and crash-safe whole-file writes, shared by the saved preferences and the data files.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Replaces the file at `path` with `content` so that a crash at any moment leaves either the old
// file or the new one, never a half-written file: the bytes go to a temporary file in the same
// folder (a name derived from the target's), which is flushed and fsync'ed, then renamed over the
// target; the folder is fsync'ed afterwards so the rename itself is durable. The file gets mode
// 0644, or the mode of the file it replaces. On failure the temporary file is removed, the target
// is left as it was, an error naming the file is logged and false is returned.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content);
// The same, but a failure is described in *error (naming the file) instead of being logged.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view content, std::string* error);

// Makes what was written to `path` so far durable: opens it and fsyncs it. A missing file has
// nothing to make durable and succeeds. A failure is described in *error (naming the file).
bool SyncFile(const std::filesystem::path& path, std::string* error);
// Removes `path` when it is there and syncs its folder, so the removal survives a crash. A failure
// is described in *error (naming the file).
bool RemoveFile(const std::filesystem::path& path, std::string* error);

// How many fsync calls the functions above have made on the calling thread's world's thread (its game
// thread), over the world's life; 0 without a world. Syncs on other threads, such as a writer
// thread, are not counted here. Tests use it to show that a world's saves leave the frame.
int64_t FileSyncsOnWorldThread();

// The whole file as bytes; nullopt when it is missing or cannot be read (nothing is logged).
std::optional<std::string> ReadFile(const std::filesystem::path& path);

}  // namespace engine
