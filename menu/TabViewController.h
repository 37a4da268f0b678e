#pragma once
// A strip of tab buttons made from a template: one selected colour, the rest unselected.
#include <functional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/ui/Button.h"

class TabViewController : public engine::Script {
public:
    bool _changeOnlyTextColor = false;
    std::string _buttonTemplate;  // the prefab of a tab button
    glm::vec4 _selectedColor{1.0f, 0.8f, 0.0f, 1.0f};
    glm::vec4 _unSelectedColor{1.0f, 1.0f, 1.0f, 1.0f};

    // Makes a tab; a click colours every tab unselected, this one selected, then runs the action.
    ui::Button* CreateTabButton(const std::string& buttonText, std::function<void()> action, bool isSelected);
    void SetSelected(ui::Button* button);
    void SetUnselected(ui::Button* button);
    void ClearAll();
    std::vector<ui::Button*> Buttons() const;

private:
    void Colour(ui::Button* button, const glm::vec4& color);

    std::vector<engine::Ref<ui::Button>> _buttons;
};
