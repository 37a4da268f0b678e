#pragma once
#include <memory>

#include "core/CustomEvent.h"
#include "core/EventPool.h"
#include "core/events/LoadingProgressType.h"

// Progress of one stage of the match set-up, in percent points.
class EventLoadingProgress : public CustomEvent {
public:
    static std::unique_ptr<EventLoadingProgress> Create(::LoadingProgressType progressType, float progressValue) {
        auto message = EventPool<EventLoadingProgress>::Create();
        message->Init(progressType, progressValue);
        return message;
    }

    // Sets the payload on an existing message.
    void Init(::LoadingProgressType progressType, float progressValue) {
        m_progressType = progressType;
        m_progressValue = progressValue;
    }

    ::LoadingProgressType ProgressType() const { return m_progressType; }
    float ProgressValue() const { return m_progressValue; }

private:
    ::LoadingProgressType m_progressType = ::LoadingProgressType::InitializingData;
    float m_progressValue = 0.0f;
};
