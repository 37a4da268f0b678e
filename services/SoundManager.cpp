#include "services/SoundManager.h"

#include "platform/engine/GameObject.h"

void SoundManager::Awake() {
    InitSingleton(this, false);
    m_inGameSource = GetGameObject()->GetComponent<media::AudioSource>();
    if (!m_inGameSource) m_inGameSource = GetGameObject()->AddComponent<media::AudioSource>();
}

void SoundManager::PlayFreezeBipSound() {
    media::AudioSource* source = m_inGameSource.Get();
    if (!source) return;
    source->Stop();
    source->SetClip(FreezeBipSound);
    source->PlayClip();
}
