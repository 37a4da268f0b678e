#pragma once
// A body part of a bot's character; holds the bot's mind, which takes its hits.
#include "combat/BodyProfile.h"
#include "platform/engine/Object.h"

class AIMind;

class MorvathAIBodyProfile : public BodyProfile {
public:
    ::AIMind* Mind() const { return m_mind.Get(); }
    void SetMind(engine::Ref<::AIMind> mind) { m_mind = std::move(mind); }

private:
    engine::Ref<::AIMind> m_mind;
};
