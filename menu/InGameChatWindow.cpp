/*
 * Runs the match chat from the input line to the list. SendChatMessage only hands text to the
 * network manager; lines reach the list through the EventChatMessageSend handler, which stores
 * them with LogMessage and draws those of the open tab with AddItem. The line widgets are made
 * once and reused as a ring, with _itemIndex naming the next one to overwrite. Switching tabs
 * replays the stored list through RefreshMessages. Start builds the widgets before the tabs and
 * the handler, since both lead to AddItem.
 */
#include "menu/InGameChatWindow.h"

#include <algorithm>
#include <utility>

#include "core/EventManager.h"
#include "core/ScriptLocalization.h"
#include "core/Settings.h"
#include "core/events/EventChatMessageSend.h"
#include "match/GameModeBase.h"
#include "match/GameModeSettings.h"
#include "match/PlayerStatManager.h"
#include "network/GameNetworkManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace {

// Whether the selected mode's authored asset is a team mode. A selection made by its type alone
// (no asset picked with it) is read from the catalogue's entry of that type.
bool IsTeamGameSelected() {
    const GameModeSettings& modes = Settings<GameModeSettings>::Instance();
    const GameModeTypes type = modes.SelectedGameModeType();
    // The picked asset counts only while its type matches the selected type; otherwise the
    // catalogue decides.
    if (modes.SelectedGameMode && modes.SelectedGameMode->Type() == type) return modes.SelectedGameMode->IsTeamGame;
    for (const std::shared_ptr<GameModeBase>& mode : modes.AllGameModeDetails()) {
        if (mode && mode->Type() == type) return mode->IsTeamGame;
    }
    return false;
}

}  // namespace

void InGameChatWindow::Start() {
    _rectTransform = GetGameObject()->GetComponent<ui::RectTransform>();
    _inputField->SetCharacterLimit(_chatChracterLimit);
    InitItems();
    // The callbacks hold a Ref instead of a bare this, so one that arrives after the window is
    // gone does nothing.
    const engine::Ref<InGameChatWindow> self(this);
    _closeButton->AddClickListener([self] {
        if (self) self->Hide();
    });
    _inputField->AddEndEditListener([self](const std::string& text) {
        if (self) self->SendChatMessage(text);
    });
    _tabViewController->CreateTabButton(
        ScriptLocalization::InGame_ChatWindow::All(),
        [self] {
            if (!self) return;
            self->_messageType = MessageTypes::All;
            self->RefreshMessages();
        },
        true);
    if (IsTeamGameSelected()) {
        _tabViewController->CreateTabButton(
            ScriptLocalization::InGame_ChatWindow::Team(),
            [self] {
                if (!self) return;
                self->_messageType = MessageTypes::Team;
                self->RefreshMessages();
            },
            false);
    }
    EventManager::RegisterHandler<EventChatMessageSend, &InGameChatWindow::OnChatMessageSend>(this);
    m_subscribed = true;
}

void InGameChatWindow::OnDestroy() {
    if (m_subscribed) EventManager::UnregisterHandler<EventChatMessageSend>(this, &InGameChatWindow::OnChatMessageSend);
    m_subscribed = false;
}

void InGameChatWindow::InitItems() {
    engine::World& world = GetGameObject()->GetWorld();
    engine::Transform* parent = _listPanel->GetGameObject()->GetTransform();
    _items.clear();
    for (int32_t i = 0; i < _maxMessageLog; ++i) {
        engine::GameObject* made = world.Instantiate(_chatItemTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
        ui::Text* line = made ? made->GetComponent<ui::Text>() : nullptr;
        if (!line) {
            engine::LogError("InGameChatWindow: the line template \"" + _chatItemTemplate + "\" holds no text");
            // A template without a text leaves no widgets at all; AddItem then returns at once,
            // while messages are still stored.
            _items.clear();
            break;
        }
        made->SetActive(false);
        _items.emplace_back(line);
    }
    _localMessages.clear();
    _teamMessages.clear();
    _itemIndex = 0;
}

void InGameChatWindow::Show() {
    _chatPanel->SetActive(true);
    _listPanel->ForceRebuildLayoutImmediate();
}

void InGameChatWindow::Hide() {
    _inputField->SetText("");
    _chatPanel->SetActive(false);
}

void InGameChatWindow::OnPointerClick(const ui::PointerEventData& data) {
    // The null test keeps a press without an object from matching an unset panel.
    if (data.pointerPress && data.pointerPress == _chatPanel.Get()) Hide();
}

void InGameChatWindow::SendChatMessage(const std::string& msg) {
    // A line of brackets alone would go out empty.
    const std::string text = GameLogManagerSettings::WithoutAngleBrackets(msg);
    if (text.empty()) return;
    GameNetworkManager::Instance().SendChatMessage(text, _messageType);
    Hide();
}

bool InGameChatWindow::LogMessage(const MessageInfo& info, MessageTypes type) {
    if (type == MessageTypes::Team) {
        const PlayerStats* local = PlayerStatManager::Instance()->LocalPlayerStats();
        // Without local stats the player's team is unknown, so the line is dropped as if it were
        // another team's.
        if (!local || local->PlayerTeamValue() != info.Team) return false;
    }
    std::vector<MessageInfo>& list = type == MessageTypes::Team ? _teamMessages : _localMessages;
    // The size is tested before the push, so with a limit of 8 the list grows to nine entries and
    // stays there.
    if (static_cast<int32_t>(list.size()) > _maxMessageLog) list.erase(list.begin());
    list.push_back(info);
    return true;
}

void InGameChatWindow::AddItem(const MessageInfo& info) {
    if (_items.empty()) return;
    if (_itemIndex >= static_cast<int32_t>(_items.size())) _itemIndex = 0;
    ui::Text* line = _items[static_cast<size_t>(_itemIndex)].Get();
    if (!line) return;
    // The reused widget moves behind the other lines, so the newest reads last whatever its slot
    // in the ring.
    line->GetGameObject()->GetTransform()->SetSiblingIndex(_maxMessageLog - 1);
    const glm::vec4& color = _gameLogManagerSettings->NameColor(info.Team);
    using S = GameLogManagerSettings;
    // Name and message lose their angle brackets so that neither can add a tag or end the colour
    // early.
    line->SetText("<color='#" + S::ToHex(color) + "'>" + S::WithoutAngleBrackets(info.Name) + ":</color> " +
                  S::WithoutAngleBrackets(info.Message));
    line->GetGameObject()->SetActive(true);
    _listPanel->ForceRebuildLayoutImmediate();
    ++_itemIndex;
}

void InGameChatWindow::RefreshMessages() {
    _itemIndex = 0;
    const std::vector<MessageInfo>& list = _messageType == MessageTypes::Team ? _teamMessages : _localMessages;
    const auto widgets = static_cast<int32_t>(_items.size());
    const auto entries = static_cast<int32_t>(list.size());
    if (entries < widgets) {
        // With 8 widgets and 3 entries, widgets 0 to 4 are hidden and 5 to 7 get filled; the next
        // message wraps round to widget 0.
        for (int32_t i = 0; i < widgets - entries; ++i) {
            if (ui::Text* line = _items[static_cast<size_t>(i)].Get()) line->GetGameObject()->SetActive(false);
        }
        _itemIndex = widgets - entries;
    }
    // Nine entries on 8 widgets wrap as well: the last overwrites the first, leaving the newest
    // eight.
    for (const MessageInfo& info : list) AddItem(info);
}

void InGameChatWindow::OnChatMessageSend(EventChatMessageSend& message) {
    const MessageInfo info = message.MessageInfo();
    const MessageTypes type = message.MessageType();
    // A line for the closed tab is still stored, and appears when that tab is opened.
    if (LogMessage(info, type) && type == _messageType) AddItem(info);
}

std::vector<ui::Text*> InGameChatWindow::ShownLines() const {
    std::vector<std::pair<int, ui::Text*>> ordered;
    for (const auto& item : _items) {
        if (ui::Text* line = item.Get(); line && line->GetGameObject()->ActiveSelf())
            ordered.emplace_back(line->GetGameObject()->GetTransform()->GetSiblingIndex(), line);
    }
    // Ring order stops matching the screen after a wrap: with 8 widgets, the ninth line sits in
    // widget 0 but is shown last.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ui::Text*> out;
    for (const auto& [index, line] : ordered) out.push_back(line);
    return out;
}
