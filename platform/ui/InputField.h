#pragma once
// A one-line text entry: its text, a character limit (0: none), read-only and interactable flags,
// and listeners told of each change of the text and of the end of an edit. The player's typing
// arrives through Type (the text being edited) and EndEdit (the edit is done).
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/ui/Text.h"
#include "platform/services/ListenerList.h"

namespace ui {

class InputField : public engine::Script {
public:
    using TextListener = std::function<void(const std::string&)>;

    InputField();
    ~InputField() override;

    // The label showing the text; it gets every change.
    engine::Ref<Text> textComponent;

    const std::string& GetText() const { return m_text; }
    // Sets the text (cut to the limit), telling the change listeners when it differs.
    void SetText(std::string text);
    int32_t CharacterLimit() const { return m_characterLimit; }
    void SetCharacterLimit(int32_t limit) { m_characterLimit = limit < 0 ? 0 : limit; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable) { m_interactable = interactable; }
    // Whether the player may edit it: interactable, not read-only, active and enabled.
    bool IsEditable() const;

    int AddValueChangedListener(TextListener listener) { return m_changed.Add(std::move(listener)); }
    void RemoveValueChangedListener(int id) { m_changed.Remove(id); }
    int AddEndEditListener(TextListener listener) { return m_endEdit.Add(std::move(listener)); }
    void RemoveAllEndEditListeners() { m_endEdit.Clear(); }
    size_t EndEditListenerCount() const { return m_endEdit.Count(); }

    // The player types: the text becomes that (within the limit) when the field is editable.
    bool Type(std::string text);
    // The player ends the edit: the end-edit listeners get the text. Ignored when not editable.
    bool EndEdit();

private:
    std::string m_text;
    int32_t m_characterLimit = 0;
    bool m_readOnly = false;
    bool m_interactable = true;
    platform::services::ListenerList<const std::string&> m_changed;
    platform::services::ListenerList<const std::string&> m_endEdit;
};

}  // namespace ui
