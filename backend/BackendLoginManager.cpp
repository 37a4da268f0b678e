/*
 * Runs the device login and turns its outcome into stored state, slot calls and events. Awake has
 * to come first, because it resolves the settings and builds the login object that TryLoginBackend
 * needs. Each attempt installs its two callbacks and then starts; a failure schedules another
 * attempt, while a success stores the id and the new-account flag before it raises a slot. The
 * slots are filled from outside through Init, and what they lead to may read that stored state at
 * once.
 */
#include "backend/BackendLoginManager.h"

#include <utility>

#include "backend/BackendDataManager.h"
#include "backend/BackendLogin.h"
#include "backend/BackendLoginSettings.h"
#include "backend/CloudScript.h"
#include "backend/SignUpMethod.h"
#include "core/EventManager.h"
#include "core/events/EventPlayerLogin.h"
#include "core/events/EventPlayerSignUp.h"
#include "platform/backend/IBackendClient.h"
#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/Text.h"

namespace PlayerService::Login {

namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

BackendLoginManager::BackendLoginManager() = default;
BackendLoginManager::~BackendLoginManager() = default;

// Also empty when a manager exists but its settings could not be loaded, since Load then gives
// null.
std::string BackendLoginManager::BACKEND_TITLE_ID() {
    const BackendLoginManager* manager = Instance();
    return manager && manager->m_settings ? manager->m_settings->TitleId : std::string();
}

void BackendLoginManager::Awake() {
    s_instance() = this;
    // A new run: nobody is logged in, nothing is linked or created yet.
    Data::BackendDataManager::LocalPlayerBackendID().clear();
    NewCreated() = false;
    LinkedSocial() = false;
    LinkedGoogle() = false;
    // Settings handed over before waking win over the asset. A failed load leaves the pointer
    // null, so later readers have to test it.
    if (!m_settings) m_settings = BackendLoginSettings::Load(*engine::Assets::Current());
    AppendStatus(std::string("\n Revision Selection : ") + Data::CloudScript::ExecutionSettings::RevisionSelectionName());
    AppendStatus("\n Revision : " + std::to_string(Data::CloudScript::ExecutionSettings::SpecificRevision));
    engine::DontDestroyOnLoad(GetGameObject());
    // Comes after the settings are resolved because the login receives them here. Until this
    // object exists TryLoginBackend logs an error and starts nothing.
    m_backendLogin = std::make_shared<BackendLogin>(this, m_settings);
}

void BackendLoginManager::AppendStatus(const std::string& line) {
    if (ui::Text* text = status.Get()) text->SetText(text->GetText() + line);
}

void BackendLoginManager::Raise(const LoginAction& slot) {
    // Calling an empty std::function throws, so the test is what makes an unfilled slot harmless
    // to raise.
    if (slot) slot();
}

bool BackendLoginManager::IsLoggedIn() const {
    const platform::backend::IBackendClient* client = platform::backend::IBackendClient::Current();
    return client && client->IsLoggedIn();
}

// Returns a reference, so the fallback is a static that outlives the call; a caller asking before
// Awake gets unset values instead of a dangling reference.
const RoomServiceAuthValues& BackendLoginManager::RoomServiceAuthentication() const {
    static const RoomServiceAuthValues kUnset;
    return m_backendLogin ? m_backendLogin->AuthValues() : kUnset;
}

void BackendLoginManager::TryLoginBackend() {
    AppendStatus("\nTrying to log in to the backend");
    engine::Log("TRYING TO LOG\u0130N");
    if (!m_backendLogin) {
        engine::LogError("BackendLoginManager has not woken: the login is not started");
        return;
    }
    // With no backend client installed IsLoggedIn is false, so that case takes this branch as
    // well.
    if (!IsLoggedIn()) {
        const engine::Ref<BackendLoginManager> self(this);
        // Both callbacks are set before TryLogin, so even an immediate answer finds them. They
        // hold a Ref and test it, which drops an answer that arrives after this component is gone.
        m_backendLogin->SetOnLoginResultCallBack([self](const std::string& backendId, bool newlyCreated) {
            if (self) self->OnResultBackendLogin(backendId, newlyCreated);
        });
        m_backendLogin->SetOnLoginErrorCallback([self](const std::string& error) {
            if (self) self->OnErrorBackendLogin(error);
        });
        m_backendLogin->TryLogin();
        return;
    }
    // The login is already held, so only the slot is raised: no event is sent, and the stored id
    // and NewCreated keep their values.
    if (m_slots.OnResultLoginBackendWithDeviceId) {
        AppendStatus("\nAlready logged in");
        Raise(m_slots.OnResultLoginBackendWithDeviceId);
    }
}

void BackendLoginManager::OnErrorBackendLogin(const std::string& error) {
    AppendStatus("\nBackend Error : " + error);
    // The retry goes through TryLoginBackend again, so a client that has logged in meanwhile is
    // reported instead of logged in twice.
    InvokeAfter(kLoginRetryDelay, [this] { TryLoginBackend(); });
}

void BackendLoginManager::OnResultBackendLogin(const std::string& backendId, bool newlyCreated) {
    AppendStatus(std::string("\nNew Created : ") + BoolText(newlyCreated));
    AppendStatus("\nBackend Id : " + backendId);
    engine::Log(std::string("NewCreated : ") + BoolText(newlyCreated));
    // Stored before any slot is raised: the launch's handlers read the id and NewCreated as soon
    // as they run.
    Data::BackendDataManager::LocalPlayerBackendID() = backendId;
    NewCreated() = newlyCreated;
    if (newlyCreated) {
        EventManager::Send(EventPlayerSignUp::Create(static_cast<int32_t>(SignUpMethod::Backend), backendId));
        Raise(m_slots.OnNewCreatedPlayer);
        return;
    }
    // A sign-up cut short before its name was set: the naming runs again, but the account is
    // not new, so it is a login and no second sign-up.
    if (m_backendLogin && !m_backendLogin->HasDisplayName() && m_slots.OnNewCreatedPlayer) {
        // Reached only when the naming slot is filled; with an empty slot an unnamed account is
        // treated as an ordinary login below.
        engine::LogWarning("The account " + backendId + " has no display name yet; naming it");
        Raise(m_slots.OnNewCreatedPlayer);
        EventManager::Send(EventPlayerLogin::Create(static_cast<int32_t>(SignUpMethod::Backend)));
        return;
    }
    if (m_slots.OnResultLoginBackendWithDeviceId) {
        // The slot runs before the event here, the reverse of the sign-up branch, and an empty
        // slot means that neither happens.
        Raise(m_slots.OnResultLoginBackendWithDeviceId);
        EventManager::Send(EventPlayerLogin::Create(static_cast<int32_t>(SignUpMethod::Backend)));
    }
}

}  // namespace PlayerService::Login
