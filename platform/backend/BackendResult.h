/*
 * Holds the outcome of a call so that success and failure cannot be mixed up. Callers test Ok
 * first and then read the matching side; reading the other side throws. The general form keeps
 * both in one variant, while the void form needs only an error and a flag.
 */
#pragma once
// A server answer: a value or a BackendError. BackendResult<void> carries no value.
#include "platform/backend/BackendError.h"

#include <stdexcept>
#include <utility>
#include <variant>

namespace platform::backend {

template <class T>
class BackendResult {
public:
    // The slot is chosen by position, not by type, because Ok relies on index 0 meaning a value
    // and index 1 an error.
    BackendResult(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
    BackendResult(BackendError error) : m_value(std::in_place_index<1>, std::move(error)) {}

    bool Ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return Ok(); }

    // Throw std::logic_error when asked for the side that is not there.
    const T& Value() const& {
        Require(true);
        return std::get<0>(m_value);
    }
    T& Value() & {
        Require(true);
        return std::get<0>(m_value);
    }
    // Moves the value out of a temporary or moved result; the variant's index stays 0, so Ok
    // remains true afterwards.
    T&& Value() && {
        Require(true);
        return std::get<0>(std::move(m_value));
    }
    const BackendError& Error() const {
        Require(false);
        return std::get<1>(m_value);
    }

private:
    void Require(bool value) const {
        if (Ok() != value) throw std::logic_error(value ? "BackendResult holds no value" : "BackendResult holds no error");
    }
    std::variant<T, BackendError> m_value;
};

template <>
class BackendResult<void> {
public:
    // Default construction means success, as there is no value to pass in.
    BackendResult() = default;
    BackendResult(BackendError error) : m_error(std::move(error)), m_failed(true) {}

    bool Ok() const { return !m_failed; }
    explicit operator bool() const { return Ok(); }
    const BackendError& Error() const {
        if (!m_failed) throw std::logic_error("BackendResult holds no error");
        return m_error;
    }

private:
    BackendError m_error;
    bool m_failed = false;
};

}  // namespace platform::backend
