/*
 * Fills a button from a game mode and shows the mode's lock level through the animator. Init
 * writes the texts, activates the object and settles the lock level, which OnClick later reads.
 * Init has to run before a click can select anything, because the level starts as Locked. The
 * selection itself is left to the mode catalogue; ChangeIsSelected only displays it.
 */
#include "menu/ModeButton.h"

#include <cctype>
#include <string>

#include "core/ScriptTerms.h"
#include "match/GameModeBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/services/Localization.h"

namespace UIWindowHandler::Torvex2::MainMenu::Extra {

namespace {

// Shared by all the buttons, so each parameter name is hashed only once.
const int32_t kLockedTypeHash = media::Animator::StringToHash("LockedType");
const int32_t kIsSelectedHash = media::Animator::StringToHash("IsSelected");

void SetText(const engine::Ref<ui::Text>& text, std::string value) {
    if (ui::Text* t = text.Get()) t->SetText(std::move(value));
}

std::string Translate(const std::string& term) { return platform::services::Localization::Translate(term); }

}  // namespace

void ModeButton::Init(std::shared_ptr<GameModeBase> details) {
    // The base call comes first because the pointer is moved into it: from here on the mode is
    // read through Details, as details no longer holds it.
    PopulatedObjectBase::Init(std::move(details));
    const GameModeBase& mode = *Details;
    SetText(_name, Translate(mode.LocalizedName));
    std::string lockText = Translate(mode.UnlockDetail.LockText);
    // A limit of 0 adds no level text. With a limit of 5 and the translation "Required level", the
    // lock text gains "REQUIRED LEVEL 5".
    if (mode.UnlockDetail.LevelLimit != 0) {
        std::string required = Translate(ScriptTerms::Shared_General::RequiredLevel);
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes of non-ASCII text can have where char is signed.
        for (char& c : required) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        lockText += required + " " + std::to_string(mode.UnlockDetail.LevelLimit);
    }
    SetText(_lockReason, std::move(lockText));
    SetText(_description, Translate(mode.LocalizedDescription));
    GetGameObject()->SetActive(true);
    InitializeLockLevel();
}

void ModeButton::InitializeLockLevel() {
    const GameModeSettings& catalogue = Settings<GameModeSettings>::Instance();
    const GameModeBase& mode = *Details;
    LockLevel = mode.UnlockDetail.ComingSoon ? GameModeLockLevels::Locked : catalogue.GetGameModeLockLevel(mode.Type());
    // Only the catalogue moves on to Unlocked. LockLevel keeps NewUnlock, so the animator still
    // shows the mode as new this time.
    if (LockLevel == GameModeLockLevels::NewUnlock) catalogue.ChangeGameModeLockLevel(mode.Type(), GameModeLockLevels::Unlocked);
    SetLockedType();
}

void ModeButton::SetLockedType() {
    if (media::Animator* animator = _animator.Get()) animator->SetInteger(kLockedTypeHash, static_cast<int32_t>(LockLevel));
}

void ModeButton::ChangeIsSelected(bool isSelected) {
    if (media::Animator* animator = _animator.Get()) animator->SetBool(kIsSelectedHash, isSelected);
}

void ModeButton::OnClick() {
    // Only Locked stops the click; a mode that has just been unlocked can be selected at once.
    if (LockLevel == GameModeLockLevels::Locked) {
        engine::LogWarning("This game mode still locked.");
        return;
    }
    Settings<GameModeSettings>::Instance().ClickModeButton(this);
}

}  // namespace UIWindowHandler::Torvex2::MainMenu::Extra
