#pragma once
// Base of a list item filled from one data object: it keeps the data (a copy of a value record),
// its animator, and has its object's button call OnClick.
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/media/Animator.h"
#include "platform/ui/Button.h"

namespace UIWindowHandler::Torvex2::MainMenu::Extra {

template <class T>
class PopulatedObjectBase : public engine::Script {
public:
    using InitableData = T;

    T Details{};

    // Subclasses call this first.
    virtual void Init(T data) { Details = std::move(data); }
    virtual void OnClick() {}

protected:
    void Awake() override {
        _animator = GetGameObject()->template GetComponent<media::Animator>();
        if (auto* button = GetGameObject()->template GetComponent<ui::Button>()) {
            const engine::Ref<PopulatedObjectBase> self(this);
            button->AddClickListener([self] {
                if (self) self->OnClick();
            });
        }
    }

    engine::Ref<media::Animator> _animator;
};

}  // namespace UIWindowHandler::Torvex2::MainMenu::Extra
