#pragma once
// The single modal message box: a title and a text; a second Show replaces what is shown.
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/ui/Text.h"

namespace engine {
class GameObject;
}

class InfoBoxPopup : public engine::Script {
public:
    // The box made last; none once it is gone.
    static InfoBoxPopup* Instance();

    engine::Ref<engine::GameObject> _parentGO;
    engine::Ref<ui::Text> _titleText;
    engine::Ref<ui::Text> _descriptionText;

    void Show(const std::string& title, const std::string& description);
    void Hide();
    bool IsActive() const;

    static void OnSocialLoginCompleted();
    static void OnSocialLoginError();
    static void OnSocialLogountCompleted();

protected:
    void Awake() override;
};
