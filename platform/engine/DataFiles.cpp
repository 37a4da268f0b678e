/*
 * Keeps the newest content of each file being written in m_pending, so the calling thread goes on
 * while a writer thread does the disk work. Replace hands over a whole content or a removal,
 * ReplaceTail hands over text that goes behind a known number of bytes, and both give the job a
 * fresh version. Reads look in m_pending first and go to the disk for what it does not hold.
 * ApplyWriteResults drops an entry once the job with its version has succeeded, and runs before
 * each new hand-over so that changes build on the current state.
 */
#include "platform/engine/DataFiles.h"

#include "platform/engine/FileUtil.h"
#include "platform/engine/FileWriterThread.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

namespace engine {
namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

// For the log: the name as given, with bytes that would garble a log line escaped and long names cut.
std::string Printable(std::string_view name) {
    std::string out = "\"";
    size_t shown = 0;
    for (const char c : name) {
        // Counts bytes of the name, not of the output, so 200 escaped bytes may take 800
        // characters.
        if (++shown > 200) {
            out += "...";
            break;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '"' || c == '\\') {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            // The high half comes first: byte 0x1f is written as \x1f.
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    out += "\"";
    return out;
}

}  // namespace

DataFiles::DataFiles(std::filesystem::path root, std::weak_ptr<MainThreadQueue> results, FileWriter writeFile)
    : m_root(std::move(root)), m_results(std::move(results)), m_writeFile(std::move(writeFile)) {
    if (!m_writeFile) {
        m_writeFile = [](const std::filesystem::path& path, std::string_view content, std::string* error) {
            return WriteFileAtomically(path, content, error);
        };
    }
    // The error code keeps a failure from throwing; the object is still made, and later writes
    // report their own errors.
    std::error_code ec;
    std::filesystem::create_directories(m_root, ec);
    if (ec) LogError("Cannot create the data folder " + m_root.string() + ": " + ec.message());
}

// The writer's destructor waits for what was handed over; the results go unlogged (the world
// applies them before it goes, see World::~World).
DataFiles::~DataFiles() = default;

DataFiles* DataFiles::Current() { return &World::Require("data folder (engine::DataFiles)").GetDataFiles(); }

bool DataFiles::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
    for (const char c : name) {
        if (!IsNameChar(c)) return false;
    }
    return true;
}

bool DataFiles::CheckName(std::string_view name) {
    if (IsValidName(name)) return true;
    LogError("Invalid data file name: " + Printable(name));
    return false;
}

std::filesystem::path DataFiles::PathOf(std::string_view name) const {
    if (!CheckName(name)) return {};
    return m_root / std::filesystem::path(std::string(name));
}

std::shared_ptr<const std::filesystem::path> DataFiles::FullPath(std::string_view name) const {
    if (const auto it = m_paths.find(name); it != m_paths.end()) return it->second;
    auto path = std::make_shared<const std::filesystem::path>(m_root / std::string(name));
    // Nothing is evicted: once kMaxKeptPaths names are kept, a further name gets a newly built
    // path at each call.
    if (m_paths.size() < kMaxKeptPaths) m_paths.emplace(std::string(name), path);
    return path;
}

const DataFiles::Pending* DataFiles::FindPending(std::string_view name) const {
    const auto it = m_pending.find(name);
    return it == m_pending.end() ? nullptr : &it->second;
}

bool DataFiles::Exists(std::string_view name) const {
    if (!CheckName(name)) return false;
    // An entry without content is a removal on its way, so the file counts as gone even while it
    // is still on disk.
    if (const Pending* pending = FindPending(name)) return pending->content != nullptr;
    std::error_code ec;
    return std::filesystem::is_regular_file(*FullPath(name), ec);
}

// `bytes` is initialised last because it reads the two members before it: "b\n" put on top of
// "a\n" gives 4.
DataFiles::Lines::Lines(std::string line, std::shared_ptr<const Lines> before)
    : text(std::move(line)), older(std::move(before)), bytes(text.size() + (older ? older->bytes : 0)) {}

DataFiles::Lines::~Lines() {
    // Moving `older` out of each node before that node dies leaves its destructor nothing to
    // follow, so the depth of the stack does not grow with the chain.
    std::shared_ptr<const Lines> next = std::move(older);
    // Only a node nobody else holds goes here; a shared one is left to its other holder.
    while (next && next.use_count() == 1) next = std::move(next->older);
}

// The chain runs from newest to oldest, so the nodes are gathered first and their texts added in
// reverse; `bytes` of the newest node gives the whole length to reserve.
std::string DataFiles::Joined(const std::string& content, const Lines* lines) {
    std::vector<const Lines*> order;
    for (const Lines* node = lines; node; node = node->older.get()) order.push_back(node);
    std::string text;
    text.reserve(content.size() + (lines ? lines->bytes : 0));
    text += content;
    for (auto it = order.rbegin(); it != order.rend(); ++it) text += (*it)->text;
    return text;
}

bool DataFiles::AppendLine(std::string_view name, std::string_view line) {
    if (!CheckName(name)) return false;
    // Finished writes are taken in first, so a content that has reached the disk is no longer
    // taken for one on its way.
    ApplyWriteResults();
    std::string record;
    if (const Pending* pending = FindPending(name)) {
        // The file's newest content is still on its way: the line joins it, sharing what waits
        // before it rather than copying it.
        record.reserve(line.size() + 1);
        record.append(line);
        record += '\n';
        // A line after a removal starts the file afresh: it gets an empty content and no older
        // lines, and Replace then writes the file whole.
        const bool removed = !pending->content && !pending->lines;
        std::shared_ptr<const std::string> content =
            pending->content ? pending->content : std::make_shared<const std::string>();
        auto lines = std::make_shared<const Lines>(std::move(record), removed ? nullptr : pending->lines);
        // An entry that was itself appended keeps its base, so the new job carries the earlier
        // lines as well and may take the place of the job before it.
        if (pending->appended) {
            ReplaceTail(name, pending->base, std::move(content), std::move(lines));
        } else {
            Replace(name, std::move(content), std::move(lines));
        }
        return true;
    }
    const std::filesystem::path& path = *FullPath(name);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        LogError("Cannot append to data file " + path.string() + ": a folder is in its place");
        return false;
    }
    // Only the size is looked up here; the writer appends and syncs.
    const auto size = std::filesystem::file_size(path, ec);
    record.reserve(line.size() + 1);
    record.append(line);
    record += '\n';
    // The size found becomes the base: with 10 bytes on disk, "ab" is handed over as base 10 and
    // tail "ab\n". When the size cannot be read, as for a missing file, the base is 0.
    ReplaceTail(name, ec ? 0 : static_cast<uint64_t>(size), std::make_shared<const std::string>(std::move(record)));
    return true;
}

namespace {

// Makes the file its first `base` bytes followed by `tail`, appending only what is not there yet:
// a job that ran before, or failed half way, left a part of the tail behind `base`.
bool AppendTail(const std::filesystem::path& path, uint64_t base, const std::string& tail, std::string* error) {
    std::error_code ec;
    uint64_t size = 0;
    if (std::filesystem::exists(path, ec)) {
        size = std::filesystem::file_size(path, ec);
        if (ec) {
            *error = "Could not append to file " + path.string() + ": " + ec.message();
            return false;
        }
    }
    size_t from = 0;
    // The size tells how much of the tail is already there: with base 10, tail "a\nb\n" and 12
    // bytes on disk, `from` is 2 and "b\n" is appended.
    if (size >= base && size <= base + tail.size()) {
        from = static_cast<size_t>(size - base);
    } else if (size > base) {
        // More bytes than base and tail together cannot be a part of this tail, so the file is cut
        // back to the base and the whole tail is written.
        std::filesystem::resize_file(path, base, ec);
        if (ec) {
            *error = "Could not append to file " + path.string() + ": " + ec.message();
            return false;
        }
    }
    if (from < tail.size()) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        if (out) out.write(tail.data() + from, static_cast<std::streamsize>(tail.size() - from));
        if (out) out.flush();
        if (!out) {
            *error = "Could not append to file " + path.string();
            return false;
        }
    }
    // Runs even when nothing had to be appended, since an earlier job may have written the bytes
    // and then failed to sync them.
    return SyncFile(path, error);
}

}  // namespace

void DataFiles::ReplaceTail(std::string_view name, uint64_t base, std::shared_ptr<const std::string> tail,
                            std::shared_ptr<const Lines> lines) {
    ApplyWriteResults();
    auto it = m_pending.find(name);
    if (it == m_pending.end()) it = m_pending.emplace(std::string(name), Pending{}).first;
    // A whole new entry also clears an earlier failure, and its higher version makes results of
    // older jobs no longer match it.
    it->second = Pending{.content = tail, .lines = lines, .version = ++m_version, .failed = false, .failure = {},
                         .appended = true, .base = base};
    // The job shares the text and the path with this object instead of pointing into m_pending or
    // m_paths, which belong to the calling thread.
    Writer().Hand(it->first, it->second.version,
                  [path = FullPath(name), base, tail = std::move(tail), lines = std::move(lines)](std::string* error) {
                      // The text is put together here, on the writer.
                      if (!lines) return AppendTail(*path, base, *tail, error);
                      return AppendTail(*path, base, Joined(*tail, lines.get()), error);
                  });
}

// The pointer leads into the entry of the file, so it holds until that entry is replaced or
// dropped.
const std::string* DataFiles::WriteFailure(std::string_view name) const {
    const Pending* pending = FindPending(name);
    return pending && pending->failed ? &pending->failure : nullptr;
}

std::optional<std::string> DataFiles::ReadAll(std::string_view name) const {
    if (!CheckName(name)) return std::nullopt;
    const auto path = m_root / std::string(name);
    if (const Pending* pending = FindPending(name)) {
        if (!pending->content) return std::nullopt;
        if (!pending->appended) return Joined(*pending->content, pending->lines.get());
        // What was on disk before the lines on their way, then those lines.
        std::string text = ReadFile(path).value_or(std::string());
        // The writer may have appended some of the tail already; cutting at the base keeps those
        // lines from showing twice. With base 10 and 12 bytes on disk, the last 2 are dropped and
        // come back from the pending text.
        if (text.size() > pending->base) text.resize(static_cast<size_t>(pending->base));
        text += Joined(*pending->content, pending->lines.get());
        return text;
    }
    std::error_code ec;
    // A missing file is an ordinary answer and is not logged, unlike one that exists but cannot be
    // read.
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    auto text = ReadFile(path);
    if (!text) LogError("Cannot read data file " + path.string());
    return text;
}

std::optional<std::vector<std::string>> DataFiles::ReadLines(std::string_view name) const {
    const std::optional<std::string> text = ReadAll(name);
    if (!text) return std::nullopt;
    std::vector<std::string> lines;
    size_t start = 0;
    // For "a\n\n" the line starts are 0 and 2, which give "a" and ""; the next start is 3, the
    // size, so no further line follows the last "\n".
    while (start < text->size()) {
        const size_t end = text->find('\n', start);
        if (end == std::string::npos) {
            lines.emplace_back(text->substr(start));
            break;
        }
        lines.emplace_back(text->substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool DataFiles::WriteAll(std::string_view name, std::string_view text) {
    if (!CheckName(name)) return false;
    std::error_code ec;
    // Checked before the hand-over so that the caller gets false at once; a failure on the writer
    // shows up later, through WriteFailure.
    if (std::filesystem::is_directory(*FullPath(name), ec)) {
        LogError("Cannot write data file " + (m_root / std::string(name)).string() + ": a folder is in its place");
        return false;
    }
    Replace(name, std::make_shared<const std::string>(text));
    return true;
}

// The content is empty but not null, so Replace writes an empty file and does not remove it.
bool DataFiles::Truncate(std::string_view name) { return WriteAll(name, ""); }

bool DataFiles::Delete(std::string_view name) {
    if (!CheckName(name)) return false;
    if (FindPending(name)) {
        Replace(name, nullptr);  // the writer removes it after the content on its way
        return true;
    }
    const auto path = m_root / std::string(name);
    std::error_code ec;
    // Removing a file that is not there sets no error, so that case returns true as well.
    std::filesystem::remove(path, ec);
    if (ec) {
        LogError("Cannot delete data file " + path.string() + ": " + ec.message());
        return false;
    }
    return true;
}

void DataFiles::Replace(std::string_view name, std::shared_ptr<const std::string> content,
                        std::shared_ptr<const Lines> lines) {
    ApplyWriteResults();
    auto it = m_pending.find(name);
    if (it == m_pending.end()) it = m_pending.emplace(std::string(name), Pending{}).first;
    // `content` and `lines` are copied here and moved into the job below, so the entry and the job
    // share one text and reads need not wait for the writer.
    it->second = Pending{.content = content, .lines = lines, .version = ++m_version, .failed = false, .failure = {},
                         .appended = false, .base = 0};
    const std::shared_ptr<const std::filesystem::path> path = FullPath(name);
    FileWriterThread::Job job;
    // Joining is left to the job, so a long chain of lines is copied on the writer thread; a
    // content without lines is passed on with no copy.
    if (content && lines) {
        job = [writeFile = m_writeFile, path, content = std::move(content), lines = std::move(lines)](std::string* error) {
            return writeFile(*path, Joined(*content, lines.get()), error);
        };
    } else if (content) {
        job = [writeFile = m_writeFile, path, content = std::move(content)](std::string* error) {
            return writeFile(*path, *content, error);
        };
    } else {
        job = [path](std::string* error) { return RemoveFile(*path, error); };
    }
    Writer().Hand(it->first, it->second.version, std::move(job));
}

FileWriterThread& DataFiles::Writer() {
    // The writer gets a callback besides the queue, through which results are applied without
    // waiting for the next write.
    if (!m_writer) m_writer = std::make_unique<FileWriterThread>(m_results, [this] { ApplyWriteResults(); });
    return *m_writer;
}

// Moves finished jobs out of the writer and settles their entries. Without a writer nothing was
// ever handed over, so there is nothing to settle.
void DataFiles::ApplyWriteResults() {
    if (!m_writer) return;
    for (FileWriterThread::Results& result : m_writer->TakeResults()) {
        const bool written = result.newestError.empty();
        const auto it = m_pending.find(result.key);
        // A result counts for the entry only when it is for the newest version: if version 4 is
        // done while 5 waits, the entry stays and reads keep seeing the content of 5.
        if (it != m_pending.end() && it->second.version == result.newestVersion) {
            // On disk now, so reads go back to the file; a failed content stays what reads see.
            if (written) {
                m_pending.erase(it);
            } else {
                it->second.failed = true;
                it->second.failure = result.newestError;
            }
        }
        // The last error is shared by all files, so the first success after a failure, of
        // whichever file, logs the recovery and lets the same reason be logged again later.
        if (written && result.succeeded > 0 && !m_lastWriteError.empty()) {
            Log("Data files written again: " + (m_root / result.key).string());
            m_lastWriteError.clear();
        }
        if (!written) {
            std::string reason = "Data file not written: " + result.newestError;
            // A reason equal to the last one is not logged again, so a write that keeps failing
            // the same way does not fill the log.
            if (reason != m_lastWriteError) LogError(reason);
            m_lastWriteError = std::move(reason);
        }
    }
}

bool DataFiles::WaitForWrites() {
    if (m_writer) m_writer->WaitForIdle();
    // Applied after the wait, so m_pending reflects the finished jobs. Failed entries stay in it,
    // so a failure from before this call also gives false until a later write of that file
    // succeeds.
    ApplyWriteResults();
    return std::none_of(m_pending.begin(), m_pending.end(), [](const auto& entry) { return entry.second.failed; });
}

}  // namespace engine
