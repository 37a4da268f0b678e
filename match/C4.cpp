/*
 * Runs a planted bomb from its placing to its end. Update lowers bombTime from 1 towards 0 over
 * the mode's explosion time and starts OnOffC4 blinks that quicken as it falls. The master
 * announces the explosion once the time is below 0; the effects follow in OnBombExploded when the
 * event arrives. A defuse or a game state change ends the bomb through the other handlers.
 */
#include "match/C4.h"

#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "core/events/EventBombDefused.h"
#include "core/events/EventBombExploded.h"
#include "core/events/EventGameStateChange.h"
#include "hud/DefuseUI.h"
#include "match/InGameController.h"
#include "match/modes/DefuseGameMode.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/media/AudioSource.h"
#include "platform/media/SkinnedMeshRenderer.h"

namespace {

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

// The blink bands on the remaining fraction, checked in order: the first that matches wins, so
// the 0.01 overlap at each border goes to the earlier band.
struct Band {
    float above;
    float below;
    float darkWait;
    float litWait;
};
// At a fraction of 0.5 the second band applies: 1 second dark, then 0.15 lit. At 0.555 the first
// two both match and the first is taken. The upper limit of 2 lies above the starting value of 1,
// and from 0.01 downwards no new blink starts.
constexpr Band kBands[] = {
    {0.55f, 2.0f, 2.0f, 0.15f},  {0.31f, 0.56f, 1.0f, 0.15f},   {0.17f, 0.32f, 0.35f, 0.1f},
    {0.10f, 0.18f, 0.225f, 0.1f}, {0.01f, 0.11f, 0.07f, 0.07f},
};

}  // namespace

void C4::Awake() {
    EventManager::RegisterHandler<EventBombDefused, &C4::OnBombDefused>(this);
    EventManager::RegisterHandler<EventGameStateChange, &C4::OnGameStateChanged>(this);
    EventManager::RegisterHandler<EventBombExploded, &C4::OnBombExploded>(this);
    m_registered = true;
}

void C4::Unregister() {
    // Several endings lead here, and OnDestroy may follow one of them, so the flag makes a
    // repeated call do nothing.
    if (!m_registered) return;
    EventManager::UnregisterHandler<EventBombDefused>(this, &C4::OnBombDefused);
    EventManager::UnregisterHandler<EventGameStateChange>(this, &C4::OnGameStateChanged);
    EventManager::UnregisterHandler<EventBombExploded>(this, &C4::OnBombExploded);
    m_registered = false;
}

void C4::OnDestroy() { Unregister(); }

void C4::Start() {
    _defuseModeReference = dynamic_cast<DefuseGameMode*>(InGameController::Instance()->CurrentGameMode());
    if (!_defuseModeReference) {
        engine::LogError("A planted bomb outside the bomb mode; it is removed");
        engine::Destroy(GetGameObject());
        return;
    }
    // The remaining time is kept as a fraction, 1 being full, so the blink bands fit any explosion
    // time.
    bombTime = 1.0f;
    _transform = GetTransform();
    GetTransform()->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    PlayOneShot(bombpl);
    DefuseUI* ui = DefuseUI::Instance();
    ui->StartRoutine(ui->ShowPlantedText(kTextSeconds));
    // True means that no blink is running and Update may start one.
    pip1 = true;
    if (engine::GameObject* light = fadeLight.Get()) light->SetActive(true);
    if (media::SkinnedMeshRenderer* model = C4Tp.Get()) model->GetGameObject()->SetActive(true);
}

void C4::Update() {
    if (_isBombExploded || !_defuseModeReference) return;
    const float seconds = static_cast<float>(_defuseModeReference->BombExplosionTime());
    // With an explosion time of 40 seconds, a frame of 0.02 seconds takes off 0.0005.
    bombTime -= engine::Time::deltaTime() / seconds;
    int32_t number = 0;
    for (const Band& band : kBands) {
        ++number;
        // A started blink clears pip1, so the loop stops here: no second band starts in the same
        // frame, nor in later ones until the blink is over.
        if (!pip1) break;
        if (bombTime > band.above && bombTime < band.below) {
            pip1 = false;
            StartRoutine(OnOffC4(band.darkWait, band.litWait, number));
        }
    }
    // Other clients keep counting below 0 and wait for the event. On the master the flag set below
    // keeps the call from repeating every frame.
    if (bombTime < 0.0f && GameNetworkManager::Instance().IsMaster() &&
        _defuseModeReference->ChangingGameState != GameStates::RoundEnd) {
        GameNetworkManager::Instance().OnBombExploded();
        _isBombExploded = true;
    }
}

// One full blink: the dark wait, the pip, then the lit wait. The intensity goes down by 1 and back
// up, so it is unchanged after each blink. Setting pip1 comes last, as it lets Update pick the
// next band.
engine::Routine C4::OnOffC4(float time1, float time2, int32_t band) {
    m_band = band;
    c4pointIntensity -= 1.0f;
    DefuseUI::Instance()->UpdateImage_BombIconColor(kWhite);
    co_await engine::WaitForSeconds(time1);
    PlayOneShot(pip);
    ++m_pipCount;
    c4pointIntensity += 1.0f;
    DefuseUI::Instance()->UpdateImage_BombIconColor(kRed);
    co_await engine::WaitForSeconds(time2);
    m_band = 0;
    pip1 = true;
}

void C4::PlayOneShot(const std::shared_ptr<media::AudioClip>& clip) {
    if (media::AudioSource* source = audioSource.Get(); source && clip) source->PlayOneShot(clip);
}

void C4::Hide() {
    if (media::SkinnedMeshRenderer* model = C4Tp.Get()) model->GetGameObject()->SetActive(false);
    if (engine::GameObject* light = fadeLight.Get()) light->SetActive(false);
}

void C4::OnBombDefused(EventBombDefused& /*message*/) {
    Hide();
    DefuseUI* ui = DefuseUI::Instance();
    // The routine is started on the UI, so the text does not depend on the bomb object, which is
    // about to be destroyed.
    ui->StartRoutine(ui->ShowDefusedText(kTextSeconds));
    engine::Destroy(GetGameObject(), kDefusedDestroyDelay);
}

void C4::OnGameStateChanged(EventGameStateChange& /*message*/) {
    if (GameSettings::CurrentGameState() == GameStates::BombPlanted) return;
    // The countdown and the blinks end here; the object goes with the defuse or the round's end.
    StopAllRoutines();
    Unregister();
    // Set without an explosion too: it makes Update return at once, so the countdown cannot go on.
    _isBombExploded = true;
    engine::Destroy(this);
}

void C4::OnBombExploded(EventBombExploded& /*message*/) {
    PlayOneShot(explode);
    if (!particleEffect.empty()) {
        engine::GameObject* effect =
            GetGameObject()->GetWorld().Instantiate(particleEffect, GetTransform()->Position(), GetTransform()->Rotation());
        // The effect is an object of its own with its own lifetime, so it stays after the bomb's
        // object is destroyed below.
        if (effect) engine::Destroy(effect, kEffectLifetime);
    }
    Hide();
    SetEnabled(false);
    Unregister();
    engine::Destroy(GetGameObject());
}
