#pragma once
#include "core/JsonHelper.h"
#include "core/Settings.h"

class NewsSettings : public Settings<NewsSettings> {
public:
    static constexpr const char* kTypeName = "NewsSettings";
    static auto JsonFields() { return JsonHelper::Fields(); }
};
