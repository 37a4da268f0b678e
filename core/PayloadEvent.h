#pragma once
// Base of a bus message whose payload is the arguments of its Create, in order:
//     class EventPlayerLevelUp : public PayloadEvent<EventPlayerLevelUp, int32_t> {
//     public:
//         int32_t Level() const { return Field<0>(); }
//     };
// Create takes the type's parameters exactly as written here; each is kept as its plain type,
// a string view as a string. Init assigns in place, so a pooled message keeps the room its
// strings and lists already have and refilling it allocates nothing once they are large enough.
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/PooledEvent.h"

template <class Derived, class... Params>
class PayloadEvent : public PooledEvent<Derived, Params...> {
public:
    // Sets the payload on an existing message.
    void Init(Params... params) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((std::get<I>(m_payload) = std::forward<Params>(params)), ...);
        }(std::index_sequence_for<Params...>{});
    }

protected:
    PayloadEvent() = default;
    ~PayloadEvent() = default;

    // The I-th argument of the last Create or Init.
    template <std::size_t I>
    const auto& Field() const {
        return std::get<I>(m_payload);
    }

private:
    template <class Param>
    using Stored = std::conditional_t<std::is_same_v<std::remove_cvref_t<Param>, std::string_view>, std::string,
                                      std::remove_cvref_t<Param>>;

    std::tuple<Stored<Params>...> m_payload;
};
