/*
 * A settings type that adds no fields of its own and so lists none for JSON.
 */
#pragma once
#include "core/JsonHelper.h"
#include "core/Settings.h"

class StoreSettings : public Settings<StoreSettings> {
public:
    static constexpr const char* kTypeName = "StoreSettings";
    static auto JsonFields() { return JsonHelper::Fields(); }
};
