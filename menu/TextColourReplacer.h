#pragma once
// Writes colours into a localized text: each placeholder word becomes "#RRGGBB" of its colour.
// It runs when enabled, once more at the end of its first frame, and after every change of language.
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/ui/Text.h"

struct ColourAndText {
    std::string Text;
    glm::vec4 Color{1.0f};
};

class TextColourReplacer : public engine::Script {
public:
    engine::Ref<ui::Text> _text;  // own object's when left empty
    std::vector<ColourAndText> _colourAndTexts;

    void ApplyChanges();
    // "#" and six upper-case hexadecimal digits, alpha left out.
    static std::string Hex(const glm::vec4& color);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine ApplyAtEndOfFrame();

    int m_languageListener = 0;
};
