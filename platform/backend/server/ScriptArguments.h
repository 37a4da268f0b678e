#pragma once
// A cloud script's JSON arguments, read by their exact keys (letter case included). A missing key
// or a value of another kind throws ScriptArguments::Error naming the script and the key; the
// server answers it with InvalidParams and a log line, and nothing is changed.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::backend {

class ScriptArguments {
public:
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Texts longer than this are refused: ids and keys are short.
    static constexpr size_t kMaxTextLength = 128;

    // Null arguments read as an empty object.
    ScriptArguments(std::string script, const nlohmann::json& arguments);

    std::string Text(const char* key) const;
    // A whole number within int32 (a number written with a fraction is refused).
    int32_t Int(const char* key) const;
    bool Bool(const char* key) const;
    // Any number.
    double Number(const char* key) const;
    // An array of texts of at most maxCount entries.
    std::vector<std::string> Texts(const char* key, size_t maxCount) const;
    // Refuses the arguments for a reason of the script's own ("\"Round\" must be 0 or 1").
    [[noreturn]] void Reject(const std::string& problem) const;

private:
    const nlohmann::json& Find(const char* key) const;
    [[noreturn]] void Fail(const char* key, const std::string& problem) const;

    std::string m_script;
    nlohmann::json m_arguments;
};

}  // namespace platform::backend
