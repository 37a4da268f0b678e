#pragma once
// The match screen's chat: an input line, a close button, the newest lines of the open tab (All,
// and Team in team modes) and the tab strip. A submitted line goes out through the session; every
// line that comes back (one's own too) is stored under its tab and shown while that tab is open.
// A Team line of another team than the local player's is neither stored nor shown.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/events/MessageInfo.h"
#include "core/events/MessageTypes.h"
#include "hud/GameLogManagerSettings.h"
#include "menu/TabViewController.h"
#include "menu/WindowBase.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class EventChatMessageSend;

class InGameChatWindow : public WindowBase {
public:
    engine::Ref<engine::GameObject> _chatPanel;
    engine::Ref<ui::Button> _closeButton;
    engine::Ref<ui::InputField> _inputField;
    engine::Ref<ui::RectTransform> _listPanel;
    engine::Ref<TabViewController> _tabViewController;
    std::string _chatItemTemplate;  // prefab of one line (a text widget)
    std::shared_ptr<GameLogManagerSettings> _gameLogManagerSettings;
    int32_t _maxMessageLog = 8;
    int32_t _chatChracterLimit = 300;

    // Opens the panel.
    void Show();
    // Clears the input line and closes the panel.
    void Hide();
    // Sends the typed line to the open tab's audience, without angle brackets, and closes the
    // panel; an empty line sends nothing and leaves it open.
    void SendChatMessage(const std::string& msg);
    // A tap on the panel's own background (not on one of its children) closes it.
    void OnPointerClick(const ui::PointerEventData& data) override;

    bool Shown() const { return _chatPanel->ActiveSelf(); }
    MessageTypes OpenTab() const { return _messageType; }
    const std::vector<MessageInfo>& AllMessages() const { return _localMessages; }
    const std::vector<MessageInfo>& TeamMessages() const { return _teamMessages; }
    // The line widgets, in their order among the list's children (top first).
    std::vector<ui::Text*> ShownLines() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void InitItems();
    bool LogMessage(const MessageInfo& info, MessageTypes type);
    void AddItem(const MessageInfo& info);
    void RefreshMessages();
    void OnChatMessageSend(EventChatMessageSend& message);

    engine::Ref<ui::RectTransform> _rectTransform;
    std::vector<MessageInfo> _localMessages;
    std::vector<MessageInfo> _teamMessages;
    MessageTypes _messageType = MessageTypes::All;
    int32_t _itemIndex = 0;
    std::vector<engine::Ref<ui::Text>> _items;
    bool m_subscribed = false;
};
