#pragma once
// The small panel that shows the application version, the backend player id and the versions of
// the services the client talks to (cloud-script revision and network version).
#include "platform/engine/Object.h"
#include "platform/engine/Script.h"
#include "platform/engine/WorldLocal.h"
#include "platform/ui/Text.h"

#include <string>

class GameInfoPanel : public engine::Script {
public:
    GameInfoPanel();
    ~GameInfoPanel() override;

    // Set by the scene before the panel wakes; a text left unset is skipped.
    engine::Ref<ui::Text> _applicationVersionText;
    engine::Ref<ui::Text> _backendIdText;
    engine::Ref<ui::Text> _serviceVersionsText;

    // The panel created last; nullptr once it is gone.
    static GameInfoPanel* Instance() { return s_instance().Get(); }

    // The id text shows the local cache's backend id, and only when it has one.
    void UpdateText();
    void UpdateText(const std::string& id);
    // The launch sequence reports the backend id after login; nothing happens without a panel.
    static void UpdateBackendText(const std::string& id);

protected:
    void Awake() override;
    void Start() override;

private:
    static void SetText(const engine::Ref<ui::Text>& text, const std::string& value);

    struct State {
        engine::Ref<GameInfoPanel> s_instance;
    };
    static engine::Ref<GameInfoPanel>& s_instance() { return engine::WorldLocal<State>::Get().s_instance; }
};
