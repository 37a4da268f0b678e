/*
 * Fills one row of the room list from a room's details and passes its click to the shared
 * RoomListSettings. Init runs the base class first, then builds the four labels from Details,
 * sending the name and the map through PlainText. A click doesn't touch the animator here; the
 * selected look changes only through ChangeIsSelected.
 */
#include "menu/RoomListItem.h"

#include "services/SoundManager.h"

namespace UIWindowHandler::Torvex2::MainMenu::Extra {

namespace {

void SetText(const engine::Ref<ui::Text>& text, std::string value) {
    if (ui::Text* t = text.Get()) t->SetText(std::move(value));
}

// The length of the UTF-8 sequence starting with this byte; 0 for a byte no sequence starts with.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they count as invalid.
    if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

std::string RoomListItem::PlainText(const std::string& text) {
    std::string out;
    size_t shown = 0;
    for (size_t i = 0; i < text.size() && shown < kMaxShownCharacters;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = SequenceLength(lead);
        // This must come before the continuation bytes are read: it keeps text[i + k] in bounds,
        // and a length of 0 would never advance i.
        if (length == 0 || i + length > text.size()) break;
        bool whole = true;
        for (size_t k = 1; k < length; ++k) whole = whole && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!whole) break;
        const bool control = length == 1 && (lead < 0x20 || lead == 0x7F);
        // Dropped characters advance i but don't use up the limit: "<b>Hi" becomes "bHi", with
        // shown at 3.
        if (!control && lead != '<' && lead != '>') {
            out.append(text, i, length);
            ++shown;
        }
        i += length;
    }
    return out;
}

void RoomListItem::Init(RoomListSettings::RoomDetails details) {
    PopulatedObjectBase::Init(std::move(details));
    SetText(_roomNameText, PlainText(Details.Name));
    SetText(_gameModeText, ToString(Details.GameMode));
    SetText(_mapNameText, PlainText(Details.Map));
    SetText(_playerCountText, std::to_string(Details.CurrentPlayerCount) + "/" + std::to_string(Details.MaxPlayerCount));
}

void RoomListItem::OnClick() {
    SoundManager::Instance()->PlayClickSound();
    Settings<RoomListSettings>::Instance().ClickRoomListItem(this);
}

void RoomListItem::ChangeIsSelected(bool selected) {
    if (media::Animator* animator = _animator.Get()) animator->SetBool("IsSelected", selected);
}

}  // namespace UIWindowHandler::Torvex2::MainMenu::Extra
