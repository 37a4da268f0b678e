#pragma once
// The persistent login component of the loading scene: it owns the login objects, starts the
// device login, tries it again 5 s after every failure (without limit), keeps the class-wide login
// flags and tells the launch manager about every outcome through its notification slots.
//
// Adding it to a scene: create it on a root object; it keeps itself across scene loads and reads
// its identifiers from assets/settings/BackendLoginSettings.json unless SetSettings gave them
// before it woke (build the object inactive, set them, then activate it). The launch manager
// fills the slots and calls TryLoginBackend.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "backend/RoomServiceAuthValues.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/WorldLocal.h"

class BackendLoginSettings;

namespace ui {
class Text;
}

namespace PlayerService::Login {

class BackendLogin;

class BackendLoginManager : public engine::Script {
public:
    using LoginAction = std::function<void()>;

    // One callback per outcome, each named after the launch manager's handler that fills it; an
    // empty slot is skipped when raised. The social and Google slots are raised by the linking.
    struct NotificationSlots {
        LoginAction OnResultInitSocial;
        LoginAction OnResultLoginBackendWithDeviceId;
        LoginAction OnErrorBackendLogin;
        LoginAction OnNewCreatedPlayer;
        LoginAction OnResultLoginSocial;
        LoginAction OnErrorLoginBackendWithSocial;
        LoginAction OnResultLoginBackendWithSocial;
        LoginAction OnResultLinkingNewDeviceToSocial;
        LoginAction OnErrorLinkedDeviceAlreadyClaimed;
        LoginAction OnErrorDeviceAlreadyLinked;
        LoginAction OnResultLinkingSocial;
        LoginAction OnResultBackendIdLinkedDifferentSocial;
        LoginAction OnResultUnlinkSocial;
        LoginAction OnErrorUnknow;
    };

    static constexpr float kLoginRetryDelay = 5.0f;

    BackendLoginManager();
    ~BackendLoginManager() override;

    // Set when the component is created; null before and after.
    static BackendLoginManager* Instance() { return s_instance().Get(); }
    // The backend title id every login names (from the settings); empty without a manager.
    static std::string BACKEND_TITLE_ID();

    // True when the last device login created the account; the local data load clears it.
    static bool& NewCreated() { return engine::WorldLocal<State>::Get().NewCreated; }
    static bool& LinkedSocial() { return engine::WorldLocal<State>::Get().LinkedSocial; }
    static bool& LinkedGoogle() { return engine::WorldLocal<State>::Get().LinkedGoogle; }

    // The debug text each login step appends a line to; may be unset.
    engine::Ref<ui::Text> status;

    const std::shared_ptr<const BackendLoginSettings>& Settings() const { return m_settings; }
    void SetSettings(std::shared_ptr<const BackendLoginSettings> settings) { m_settings = std::move(settings); }

    NotificationSlots& Slots() { return m_slots; }
    void Init(NotificationSlots slots) { m_slots = std::move(slots); }

    // Starts the device login, or reports the login the backend client already holds.
    void TryLoginBackend();
    bool IsLoggedIn() const;

    // A new account sends EventPlayerSignUp and raises OnNewCreatedPlayer (the naming). An existing
    // account without a display name raises OnNewCreatedPlayer too, then sends EventPlayerLogin;
    // any other account raises OnResultLoginBackendWithDeviceId, then sends EventPlayerLogin.
    void OnResultBackendLogin(const std::string& backendId, bool newlyCreated);
    void OnErrorBackendLogin(const std::string& error);

    BackendLogin* GetBackendLogin() const { return m_backendLogin.get(); }
    // The values for the next room-service connection (the custom type with "username" and "token").
    const RoomServiceAuthValues& RoomServiceAuthentication() const;
    // Appends a line to the status text, when there is one.
    void AppendStatus(const std::string& line);

protected:
    void Awake() override;

private:
    static void Raise(const LoginAction& slot);

    struct State {
        engine::Ref<BackendLoginManager> s_instance;
        bool NewCreated = false;
        bool LinkedSocial = false;
        bool LinkedGoogle = false;
    };
    static engine::Ref<BackendLoginManager>& s_instance() { return engine::WorldLocal<State>::Get().s_instance; }

    std::shared_ptr<const BackendLoginSettings> m_settings;
    std::shared_ptr<BackendLogin> m_backendLogin;
    NotificationSlots m_slots;
};

}  // namespace PlayerService::Login
