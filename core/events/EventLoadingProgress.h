#pragma once
#include "core/PayloadEvent.h"
#include "core/events/LoadingProgressType.h"

// Progress of one stage of the match set-up, in percent points.
class EventLoadingProgress : public PayloadEvent<EventLoadingProgress, ::LoadingProgressType, float> {
public:
    ::LoadingProgressType ProgressType() const { return Field<0>(); }
    float ProgressValue() const { return Field<1>(); }
};
