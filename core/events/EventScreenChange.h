#pragma once
#include <string>
#include <string_view>

#include "core/PayloadEvent.h"

// The local player joined a match room; the screen name is the map's scene name.
class EventScreenChange : public PayloadEvent<EventScreenChange, std::string_view> {
public:
    const std::string& ScreenName() const { return Field<0>(); }
};
