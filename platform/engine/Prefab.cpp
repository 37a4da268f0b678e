/*
 * Stores prefab builders by name; registering a name again replaces its entry, and lookups take a
 * string_view without building a string, returning null when unknown.
 */
#include "platform/engine/Prefab.h"

namespace engine {

void Prefabs::Register(std::string name, Builder builder, bool activeOnInstantiate) {
    m_entries[std::move(name)] = Entry{std::move(builder), activeOnInstantiate};
}

bool Prefabs::Has(std::string_view name) const { return FindEntry(name) != nullptr; }

const Prefabs::Entry* Prefabs::FindEntry(std::string_view name) const {
    auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : &it->second;
}

}  // namespace engine
