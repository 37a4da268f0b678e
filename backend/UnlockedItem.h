#pragma once
// One item a chest unlock granted, as the backend lists it: the catalog item id (for a skin, the
// weapon id, "_" and the skin index) and whether the player owned it already (a duplicate).
#include <string>
#include <utility>

#include "core/JsonHelper.h"

class UnlockedItem {
public:
    UnlockedItem() = default;
    UnlockedItem(std::string itemId, bool userHasSkin) : itemId(std::move(itemId)), userHasSkin(userHasSkin) {}

    std::string itemId;
    bool userHasSkin = false;

    static auto JsonFields() {
        return JsonHelper::Fields(JsonHelper::Field("itemId", &UnlockedItem::itemId),
                                  JsonHelper::Field("userHasSkin", &UnlockedItem::userHasSkin));
    }
};
