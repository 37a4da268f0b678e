#pragma once
#include <string>

#include "core/PayloadEvent.h"

// Another map was chosen. Nothing sends it.
class EventMapSelectChange : public PayloadEvent<EventMapSelectChange, const std::string&> {
public:
    const std::string& Map() const { return Field<0>(); }
};
