/*
 * Keeps one message box as the current one and lets static callers reach it. Awake records the box
 * and closes it, Show switches its root on and fills the texts, and Hide switches it off. The
 * social login handlers build a localized title and text and pass them on; without a box the
 * message is dropped.
 */
#include "menu/InfoBoxPopup.h"

#include "core/ScriptLocalization.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/WorldLocal.h"
#include "platform/services/Localization.h"

namespace {

struct BoxState {
    engine::Ref<InfoBoxPopup> instance;
};

// Social login shares these titles with the name-change messages, so rewording the translations
// changes both.
constexpr const char* kSuccessTitle = "MainMenu/MainCanvas/NameChangePopupMessages/Success";
constexpr const char* kErrorTitle = "MainMenu/MainCanvas/NameChangePopupMessages/Error";

void ShowOnBox(const std::string& title, const std::string& description) {
    if (InfoBoxPopup* box = InfoBoxPopup::Instance()) box->Show(title, description);
}

}  // namespace

InfoBoxPopup* InfoBoxPopup::Instance() { return engine::WorldLocal<BoxState>::Get().instance.Get(); }

void InfoBoxPopup::Awake() {
    engine::WorldLocal<BoxState>::Get().instance = this;
    Hide();
}

void InfoBoxPopup::Show(const std::string& title, const std::string& description) {
    engine::GameObject* root = _parentGO.Get();
    // Without a root the call does nothing, and the texts keep their old values.
    if (!root) return;
    root->SetActive(true);
    if (ui::Text* text = _titleText.Get()) text->SetText(title);
    if (ui::Text* text = _descriptionText.Get()) text->SetText(description);
}

void InfoBoxPopup::Hide() {
    if (engine::GameObject* root = _parentGO.Get()) root->SetActive(false);
}

bool InfoBoxPopup::IsActive() const {
    const engine::GameObject* root = _parentGO.Get();
    // A root that is switched on below an inactive parent does not count as active.
    return root && root->ActiveInHierarchy();
}

void InfoBoxPopup::OnSocialLoginCompleted() {
    ShowOnBox(platform::services::Localization::Translate(kSuccessTitle), ScriptLocalization::MainMenu_Social::LoginResult());
}

void InfoBoxPopup::OnSocialLoginError() {
    ShowOnBox(platform::services::Localization::Translate(kErrorTitle), ScriptLocalization::MainMenu_Social::LoginError());
}

void InfoBoxPopup::OnSocialLogountCompleted() {
    ShowOnBox(platform::services::Localization::Translate(kSuccessTitle), ScriptLocalization::MainMenu_Social::LogoutResult());
}
