#pragma once
// Named builders of object hierarchies, instantiated fresh each time.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

class Prefabs {
public:
    // The builder fills a fresh, still inactive root (already placed); the root is then
    // activated unless the prefab is registered as inactive.
    using Builder = std::function<void(GameObject& root)>;

    void Register(std::string name, Builder builder, bool activeOnInstantiate = true);
    bool Has(std::string_view name) const;

private:
    friend class World;
    struct Entry {
        Builder builder;
        bool active;
    };
    const Entry* FindEntry(std::string_view name) const;
    std::map<std::string, Entry, std::less<>> m_entries;
};

}  // namespace engine
