/*
 * Supplies the parts of the JSON helper that need no templates: access to the data files, line
 * splitting, and the text form of single values. The writers append to the caller's string and add
 * no separators, so the caller places commas and keys. The parsers of dates and special floats
 * report bad text with an empty optional instead of throwing. Writer and parser forms must change
 * together, since saved text is read back through them.
 */
#include "core/JsonHelper.h"

#include "platform/engine/Assets.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;  // the 100 ns steps of the text form

// Turns "5" into "5.0" but leaves "0.25" and "1e+20" as they are.
void AppendNumber(std::string& out, std::string_view text) {
    out += text;
    // A whole number still reads as a floating-point value.
    if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

// Checks the range before touching a character and accepts digits only, so signs and spaces fail.
// After a failure the value may be half built and must not be used.
bool ReadDigits(std::string_view text, size_t pos, size_t count, int& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

// The path grows at its front, so segments are added from the innermost outwards. "[2]" prefixed
// with "items" gives "items[2]", and then "save" gives "save.items[2]"; an index takes no dot
// before it.
void JsonHelper::ReadError::Prefix(std::string_view segment) {
    if (path.empty() || path.front() == '[') {
        path = std::string(segment) + path;
    } else {
        path = std::string(segment) + "." + path;
    }
}

// Logs the missing folder itself, so a caller only has to test for null and give up.
engine::DataFiles* JsonHelper::Files() {
    engine::DataFiles* files = engine::DataFiles::Current();
    if (!files) engine::LogError("JsonHelper: no data folder on this thread");
    return files;
}

// Empties the file rather than deleting it. A file that does not exist counts as cleared, provided
// its name is valid.
bool JsonHelper::ClearData(std::string_view name) {
    engine::DataFiles* files = Files();
    if (!files) return false;
    const std::string file = FileName(name);
    if (files->Exists(file)) return files->Truncate(file);
    return engine::DataFiles::IsValidName(file);  // an invalid name was logged by Exists
}

// The views point into the given text, which must outlive them. "a\r\nb\n\nc" yields "a" and "b";
// the empty third line ends the list.
std::vector<std::string_view> JsonHelper::LinesBeforeFirstEmpty(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find_first_of("\r\n", pos);
        const size_t length = end == std::string_view::npos ? std::string_view::npos : end - pos;
        const std::string_view line = text.substr(pos, length);
        if (line.empty()) break;
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        // CR LF is skipped as one break; taken singly, the LF would look like an empty line and
        // stop the reading early.
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        pos = end + (crlf ? 2 : 1);
    }
    return lines;
}

std::string_view JsonHelper::Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const size_t first = text.find_first_not_of(kSpace);
    // Covers empty and all-space text. Past this point a non-space character exists, so the search
    // from the end must succeed.
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

std::string JsonHelper::DescribeParseError(const std::exception& e) { return engine::Assets::DescribeException(e); }

// --- writing -------------------------------------------------------------------------------------

void JsonHelper::WriteString(std::string& out, std::string_view text) {
    // Bytes that are not UTF-8 become U+FFFD rather than failing the whole record.
    out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {
// Shortest round-trip digits; the non-finite values travel as texts.
template <class Number>
void WriteReal(std::string& out, Number value) {
    // JSON has no literal for NaN or the infinities, so they go out in quotes, in the exact
    // spellings SpecialFloat accepts.
    if (std::isnan(value)) {
        out += "\"NaN\"";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        return;
    }
    char buffer[64];
    // The shortest form of a double takes at most 24 characters, so the buffer is large enough.
    // to_chars ignores the locale and writes no terminator, hence the length taken from
    // result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    AppendNumber(out, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}
}  // namespace

// Stays in float: 0.4f is written as 0.4, while widening to double first would write
// 0.4000000059604645.
void JsonHelper::WriteFloat(std::string& out, float value) { WriteReal(out, value); }

void JsonHelper::WriteDouble(std::string& out, double value) { WriteReal(out, value); }

void JsonHelper::WriteSigned(std::string& out, int64_t value) { out += std::to_string(value); }

void JsonHelper::WriteUnsigned(std::string& out, uint64_t value) { out += std::to_string(value); }

// Local time with up to seven fraction digits and the offset: 2024-03-05T14:07:09.25+03:00.
void JsonHelper::WriteDateTime(std::string& out, const engine::DateTime& value) {
    using namespace std::chrono;
    const auto local = floor<Ticks>(value.Local());
    // floor rounds towards the past, also before 1970, so the time of day left over is never
    // negative.
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss<Ticks> time{local - day};
    char buffer[80];
    // Opens the quoted text; the closing quote comes with the offset at the end.
    std::snprintf(buffer, sizeof buffer, "\"%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    out += buffer;
    const int64_t fraction = time.subseconds().count();
    // A quarter second is 2500000 ticks, printed as ".2500000" and trimmed to ".25". Because the
    // fraction is not zero, the trimming stops at a digit before it reaches the point.
    if (fraction > 0) {
        std::snprintf(buffer, sizeof buffer, ".%07lld", static_cast<long long>(fraction));
        std::string digits = buffer;
        while (digits.back() == '0') digits.pop_back();
        out += digits;
    }
    const int64_t offset = value.utcOffset.count();
    // The sign is printed apart from the digits, so hours and minutes are split from the
    // magnitude: -330 gives "-05:30".
    const int64_t magnitude = offset < 0 ? -offset : offset;
    std::snprintf(buffer, sizeof buffer, "%c%02lld:%02lld\"", offset < 0 ? '-' : '+',
                  static_cast<long long>(magnitude / 60), static_cast<long long>(magnitude % 60));
    out += buffer;
}

// --- reading -------------------------------------------------------------------------------------

std::optional<engine::DateTime> JsonHelper::ParseDateTime(std::string_view text) {
    using namespace std::chrono;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The length test stands before the first direct index, so the separators can be read without
    // further checks.
    if (!ReadDigits(text, 0, 4, y) || text.size() < 19 || text[4] != '-' || !ReadDigits(text, 5, 2, mo) ||
        text[7] != '-' || !ReadDigits(text, 8, 2, d) || text[10] != 'T' || !ReadDigits(text, 11, 2, h) ||
        text[13] != ':' || !ReadDigits(text, 14, 2, mi) || text[16] != ':' || !ReadDigits(text, 17, 2, s)) {
        return std::nullopt;
    }
    size_t pos = 19;
    int64_t ticks = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        int count = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Digits after the seventh are read but dropped. Shorter fractions are padded below:
            // ".25" gives 25, then 2500000 ticks.
            if (count < 7) ticks = ticks * 10 + (text[pos] - '0');
            ++count;
            ++pos;
        }
        if (count == 0) return std::nullopt;
        for (; count < 7; ++count) ticks *= 10;
    }
    // Text with no zone keeps offset 0 and is therefore read as UTC, the same as "Z".
    int offsetMinutes = 0;
    if (pos < text.size() && text[pos] == 'Z') {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        int oh = 0, om = 0;
        if (!ReadDigits(text, pos + 1, 2, oh) || pos + 3 >= text.size() || text[pos + 3] != ':' ||
            !ReadDigits(text, pos + 4, 2, om) || oh > 23 || om > 59) {
            return std::nullopt;
        }
        // The sign applies to hours and minutes together: "-05:30" gives -330.
        offsetMinutes = (oh * 60 + om) * (text[pos] == '-' ? -1 : 1);
        pos += 6;
    }
    // Anything left after the zone makes the whole text invalid.
    if (pos != text.size()) return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() rejects dates such as 30 February before they are converted. Hour 24 and second 60 are
    // refused as well.
    if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    const auto local = sys_days{date} + hours{h} + minutes{mi} + seconds{s} + Ticks{ticks};
    engine::DateTime result;
    result.utcOffset = minutes{offsetMinutes};
    // UTC is local time minus the offset: 14:07 at +03:00 is 11:07.
    result.utc = time_point_cast<system_clock::duration>(local - result.utcOffset);
    return result;
}

// Folds only A to Z, independent of the locale; other bytes, including those of UTF-8 letters,
// must match exactly.
bool JsonHelper::EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Case matters here, and an empty result means the text is not one of the special values.
std::optional<float> JsonHelper::SpecialFloat(std::string_view text) {
    if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<float>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
}
