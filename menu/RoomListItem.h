#pragma once
// One row of the room list: the room's name, mode, map and players; a click selects it, and the
// animator's "IsSelected" shows the selection. Names and maps come from other clients: shown as
// plain text.
#include "menu/PopulatedObjectBase.h"
#include "network/RoomListSettings.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

#include <string>

namespace UIWindowHandler::Torvex2::MainMenu::Extra {

class RoomListItem : public PopulatedObjectBase<RoomListSettings::RoomDetails> {
public:
    // The most characters (code points) a row shows of a name.
    static constexpr size_t kMaxShownCharacters = 32;

    engine::Ref<ui::Text> _roomNameText;
    engine::Ref<ui::Text> _gameModeText;
    engine::Ref<ui::Text> _mapNameText;
    engine::Ref<ui::Text> _playerCountText;

    void Init(RoomListSettings::RoomDetails details) override;
    void OnClick() override;
    void ChangeIsSelected(bool selected);

    // The text without markup brackets or control characters, at most kMaxShownCharacters long;
    // a broken UTF-8 sequence ends it.
    static std::string PlainText(const std::string& text);
};

}  // namespace UIWindowHandler::Torvex2::MainMenu::Extra
