// The game-information panel as a menu scene holds it.
#include "menu/GameInfoPanel.h"

#include "backend/BackendLocalLayer.h"
#include "core/GameSettings.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace torvex::test {
namespace {

using PlayerService::Local::BackendLocalLayer;

// Lets a test tell a text the panel never wrote from one it did write.
constexpr const char* kPlaceholder = "-";
constexpr const char* kServices = ": 360v3.0.6";  // cloud-script revision, then the network version

class GameInfoPanelWorld : public WorldFixture {
protected:
    // Set before any panel exists, so the expected version text is a fixed one.
    void SetUpWorld() override { engine::Device::Current()->appVersion = "7.2.1"; }

    // The pointers only observe objects that belong to the world. The id pointer stays null for a
    // panel built without that text.
    struct Panel {
        GameInfoPanel* panel = nullptr;
        ui::Text* version = nullptr;
        ui::Text* id = nullptr;
        ui::Text* services = nullptr;
    };

    // A panel whose texts show a placeholder until it writes them; withIdText false leaves that text unset.
    static Panel MakePanel(bool withIdText = true) {
        Panel p;
        engine::GameObject* root = engine::GameObject::Create("GameInfoPanel");
        const auto label = [root](const char* name) {
            ui::Text* text = engine::GameObject::Create(name, root->GetTransform())->AddComponent<ui::Text>();
            text->SetText(kPlaceholder);
            return text;
        };
        p.version = label("Version");
        if (withIdText) p.id = label("Id");
        p.services = label("Services");
        // The component is added before its text fields are assigned. That works because the panel
        // writes its texts on the first frame and not while it is being added, so no frame may be
        // stepped inside this helper.
        p.panel = root->AddComponent<GameInfoPanel>();
        p.panel->_applicationVersionText = p.version;
        p.panel->_backendIdText = p.id;
        p.panel->_serviceVersionsText = p.services;
        return p;
    }

    // Call it before the frame in which the panel starts, because that is when the cached id is
    // read.
    static void AddCache(const std::string& id) {
        engine::GameObject::Create("BackendLocalLayer")->AddComponent<BackendLocalLayer>()->Id = id;
    }
};

// The id text only shows a backend id that the local cache holds.
WORLD_TEST_F(GameInfoPanelWorld, OnStartShowsTheVersionsAndTheCachedId) {
    struct Case {
        const char* label;
        bool withCache;
        std::string cachedId;
        std::string idText;
    };
    const Case cases[] = {
        {"no cache", false, "", kPlaceholder},
        {"cache without an id", true, "", kPlaceholder},
        {"cache with an id", true, "5F3A9C", ": 5F3A9C"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh world keeps the cache of one case from reaching the next. The first case already
        // has one.
        if (!first) RestartWorld();
        first = false;
        if (c.withCache) AddCache(c.cachedId);
        const Panel p = MakePanel();
        EXPECT_EQ(p.version->GetText(), kPlaceholder) << "written when the panel starts";
        StepFrames(1);
        EXPECT_EQ(p.version->GetText(), ": 7.2.1");
        EXPECT_EQ(p.id->GetText(), c.idText);
        EXPECT_EQ(p.services->GetText(), kServices);
    }
}

// Both panels start with the cached id, then an update must change the newer one alone. The last
// part shows that destroying the newer panel does not hand its place to the older one.
WORLD_TEST_F(GameInfoPanelWorld, TheBackendIdReachesTheLastPanelCreated) {
    GameInfoPanel::UpdateBackendText("NOPANEL");  // no panel yet: nothing to do

    AddCache("CACHED");
    const Panel older = MakePanel();
    const Panel newer = MakePanel();
    EXPECT_EQ(GameInfoPanel::Instance(), newer.panel);
    StepFrames(1);
    // Changed after both panels have started, so only a panel that reads the values again can show
    // them. The newer goes to 7.3.0 with the update, while the older keeps 7.2.1.
    engine::Device::Current()->appVersion = "7.3.0";
    GameSettings::networkVersion() = "v4.0.0";

    GameInfoPanel::UpdateBackendText("A1B2C3");
    EXPECT_EQ(newer.id->GetText(), ": A1B2C3") << "the given id wins over the cached one";
    EXPECT_EQ(newer.version->GetText(), ": 7.3.0");
    EXPECT_EQ(newer.services->GetText(), ": 360v4.0.0");
    EXPECT_EQ(older.id->GetText(), ": CACHED");
    EXPECT_EQ(older.version->GetText(), ": 7.2.1");

    // Destroyed at once instead of at the end of the frame, so the instance can be checked on the
    // next line.
    engine::DestroyImmediate(newer.panel->GetGameObject());
    EXPECT_EQ(GameInfoPanel::Instance(), nullptr);
    GameInfoPanel::UpdateBackendText("GONE");
    EXPECT_EQ(older.id->GetText(), ": CACHED");
}

// Covers both places that write the texts, the start and the later update. A missing id text must
// neither crash them nor stop the other two from being written.
WORLD_TEST_F(GameInfoPanelWorld, AnUnsetTextIsSkipped) {
    const Panel p = MakePanel(false);
    StepFrames(1);
    GameInfoPanel::UpdateBackendText("A1B2C3");
    EXPECT_EQ(p.version->GetText(), ": 7.2.1");
    EXPECT_EQ(p.services->GetText(), kServices);
}

}  // namespace
}  // namespace torvex::test
