/*
 * Builds the widget trees of the in-match scoreboard, the results screen and the reward panel, and
 * stores each widget in the field of the component that drives it. The row prefab has to be
 * registered before the settings are read, because they are accepted only when their Template
 * names a prefab the world has. ComposeScoreboard does both in that order; ComposeResults only
 * reads, so it relies on an earlier registration in the same world. ComposeResults also builds the
 * reward panel and adds its own outcome headings to it. Button listeners hold engine::Ref handles,
 * so a tap after the target is gone does nothing.
 */
#include "boot/ScoreboardTemplates.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "hud/GameEndScoreboard.h"
#include "hud/GameEndScoreboardItem.h"
#include "hud/ScoreBoardItem.h"
#include "hud/ScoreBoardSettings.h"
#include "hud/Scoreboard.h"
#include "menu/RewardPanel.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widgets.h"

namespace ScoreboardTemplates {

namespace {

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kRoundEndInfoColor{1.0f, 0.3f, 0.2f, 1.0f};

// Pass active as false for a widget that has to stay hidden until its owning component shows it.
engine::GameObject* Node(const char* name, engine::GameObject* parent, bool active = true) {
    return ui::Widgets::Create(name, parent, active);
}

// Returns the text component rather than its node, so a caller can store it straight into a field.
ui::Text* Label(const char* name, engine::GameObject* parent) {
    ui::Text* text = Node(name, parent)->AddComponent<ui::Text>();
    text->SetColor(kWhite);
    return text;
}

ui::Image* Picture(const char* name, engine::GameObject* parent) { return Node(name, parent)->AddComponent<ui::Image>(); }

// The prefab's builder: it receives the root object of a new row. The row component and the
// background image sit on that root, and the texts and pictures are children of it.
void BuildRow(engine::GameObject& root) {
    auto* row = root.AddComponent<ScoreBoardItem>();
    row->_backGroundImage = root.AddComponent<ui::Image>();
    row->_playerName = Label("Name", &root);
    row->_playerKill = Label("Kills", &root);
    row->_playerDeaths = Label("Deaths", &root);
    row->_playerPing = Label("Ping", &root);
    row->_deathImage = Picture("Dead", &root);
    row->_countryFlag = Picture("Flag", &root);
}

// A results row; a tap on it opens that player's profile.
void ResultRow(engine::GameObject* content, bool ranked, const ScoreBoardSettings& look) {
    engine::GameObject* object = Node("Row", content);
    auto* row = object->AddComponent<GameEndScoreboardItem>();
    row->_image = object->AddComponent<ui::Image>();
    row->_playerNameText = Label("Name", object);
    row->_playerKillText = Label("Kills", object);
    row->_playerDeathText = Label("Deaths", object);
    // Only free-for-all rows get a rank label. In a team row _ffaCountText keeps its default, so
    // code that fills rows has to check it before use.
    if (ranked) row->_ffaCountText = Label("Rank", object);
    row->_flagImage = Picture("Flag", object);
    row->_localColor = look.LocalPlayerBackground;
    row->_remoteColor = look.RemotePlayerBackground;
    // Rows are built ahead of time and start hidden, so one that is not filled does not show as an
    // empty line.
    row->Hide();
    const engine::Ref<GameEndScoreboardItem> target(row);
    object->AddComponent<ui::Button>()->AddClickListener([target] {
        if (GameEndScoreboardItem* r = target.Get()) r->OnClick();
    });
}

// Loads the settings and checks them while the scene is being built. A failed load is rethrown as
// std::runtime_error with "Match scene: " in front, so the message tells which stage stopped; the
// original exception type is lost.
ScoreBoardSettings ReadSettings(const engine::Prefabs& prefabs) {
    ScoreBoardSettings settings;
    try {
        settings = ScoreBoardSettings::Load();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Match scene: ") + e.what());
    }
    // Checked here so that a misspelt template stops the build with the asset and field named,
    // rather than surfacing when the first row is made. A Template of "hud/Missing" ends the
    // message with: no prefab "hud/Missing".
    if (!prefabs.Has(settings.Template))
        throw std::runtime_error(std::string("Match scene: Asset ") + ScoreBoardSettings::kAsset + ": Template: no prefab \"" +
                                 settings.Template + "\"");
    return settings;
}

}  // namespace

// Ties the row builder to kRowTemplate, the name by which a settings asset selects this row.
void Register(engine::Prefabs& prefabs) { prefabs.Register(kRowTemplate, &BuildRow); }

Scoreboard* ComposeScoreboard(engine::GameObject& hud) {
    engine::Prefabs& prefabs = hud.GetWorld().GetPrefabs();
    // Has to come before ReadSettings, which rejects an asset naming kRowTemplate while that
    // prefab is unknown.
    Register(prefabs);
    auto settings = std::make_shared<const ScoreBoardSettings>(ReadSettings(prefabs));

    engine::GameObject* root = Node("Scoreboard", &hud);
    auto* board = root->AddComponent<Scoreboard>();
    // The board shares ownership of the settings, so they live on after this function returns;
    // they are const, so the board cannot change them.
    board->_scoreBoardSettings = settings;
    const engine::Ref<Scoreboard> self(board);
    // The toggle button hangs on the root, beside the panel and not inside it. Inside, it would be
    // hidden along with the closed panel and could not open it.
    Node("ScoreboardButton", root)->AddComponent<ui::Button>()->AddClickListener([self] {
        if (Scoreboard* s = self.Get()) s->ChangeActivationAuto();
    });
    // Only the panel starts hidden; the root with the Scoreboard component stays active.
    engine::GameObject* panel = Node("Panel", root, false);
    board->_scoreBoardParent = panel;
    board->_textRoomInfo = Label("RoomInfo", panel);
    board->_roundEndInfoColor = kRoundEndInfoColor;
    // This button belongs to the panel, so it shows only while the scoreboard is open, and it only
    // ever closes it.
    engine::GameObject* exit = Node("ExitButton", panel);
    exit->AddComponent<ui::Button>()->AddClickListener([self] {
        if (Scoreboard* s = self.Get()) s->ChangeActivation(false, false, 0.0f);
    });
    board->_exitButton = exit;
    engine::GameObject* single = Node("NonTeam", panel);
    board->_nonTeamParent = single;
    // The List node keeps the rows apart from the block around them: the block can be shown or
    // hidden as a whole, while rows are parented to the list's transform. Both team blocks follow
    // the same pattern.
    board->_listParentNonTeamParent = Node("List", single)->GetTransform();
    engine::GameObject* red = Node("RedTeam", panel);
    board->_redTeamParent = red;
    board->_listRedTeamParent = Node("List", red)->GetTransform();
    engine::GameObject* blue = Node("BlueTeam", panel);
    board->_blueTeamParent = blue;
    board->_listBlueTeamParent = Node("List", blue)->GetTransform();

    // The end-of-match part is nested in the panel and has its own hidden state, so both must be
    // active for it to show.
    engine::GameObject* result = Node("GameEndPanel", panel, false);
    board->_gameEndPanelParent = result;
    engine::GameObject* outcome = Node("VictoryDefeat", result);
    board->_victoryDefeatParent = outcome;
    board->_victoryText = Node("Victory", outcome, false);
    board->_defeatText = Node("Defeat", outcome, false);
    board->_blueTeamScoreText = Label("BlueTeamScore", result);
    board->_redTeamScoreText = Label("RedTeamScore", result);
    return board;
}

// Needs a world in which the settings' row template is already registered, otherwise ReadSettings
// throws before any widget is made. The settings are a local value here, as the rows take just
// their two background colours from it.
void ComposeResults(GameEndScoreboard& results, engine::GameObject& hud, engine::GameObject& room) {
    const ScoreBoardSettings look = ReadSettings(hud.GetWorld().GetPrefabs());
    engine::GameObject* screen = Node("GameEndScoreboard", &hud, false);
    results._gameEndScoreboardParent = screen;
    // The three outcome headings all start hidden, so that the one matching the result can be
    // switched on alone.
    results._victoryParent = Node("Victory", screen, false);
    results._defeatParent = Node("Defeat", screen, false);
    results._drawParent = Node("Draw", screen, false);

    engine::GameObject* basic = Node("BasicPanel", screen);
    results._basicPanel = basic;
    results._playerTeamScoreText = Label("PlayerTeamScore", basic);
    results._enemyTeamScoreText = Label("EnemyTeamScore", basic);
    engine::GameObject* friends = Node("FriendTeam", basic);
    engine::GameObject* enemies = Node("EnemyTeam", basic);
    results._basicFriendTeamContent = friends;
    results._basicEnemyTeamContent = enemies;
    // Five rows for each side, ten in all, none with a rank label.
    for (int i = 0; i < kTeamRows; ++i) ResultRow(friends, false, look);
    for (int i = 0; i < kTeamRows; ++i) ResultRow(enemies, false, look);

    engine::GameObject* ffa = Node("FFAPanel", screen, false);
    results._ffaPanel = ffa;
    engine::GameObject* winner = Node("Winner", ffa);
    engine::GameObject* others = Node("Others", ffa);
    results._ffaWinnerTeamContent = winner;
    results._ffaLoserTeamContent = others;
    ResultRow(winner, true, look);
    // Counting starts at 1 because the winner's row above is the first of the kFFARows: 1 through
    // 9 gives nine others, ten rows together.
    for (int i = 1; i < kFFARows; ++i) ResultRow(others, true, look);

    const engine::Ref<GameEndScoreboard> self(&results);
    Node("ContinueButton", screen)->AddComponent<ui::Button>()->AddClickListener([self] {
        if (GameEndScoreboard* s = self.Get()) s->Click_ContinueButton();
    });

    // ComposeRewardPanel has to run first, since the headings below become children of the panel
    // it creates. Those are separate from the results screen's own headings of the same names.
    RewardPanel* reward = ComposeRewardPanel(hud, room);
    engine::GameObject* panel = reward->_rewardPanelParent.Get();
    results._rewardPanelVictoryParent = Node("Victory", panel, false);
    results._rewardPanelDefeatParent = Node("Defeat", panel, false);
    results._rewardPanelDrawParent = Node("Draw", panel, false);
    results._rewardPanel = reward;
}

// The component goes on the room object while its widgets go under the canvas, so hiding the panel
// does not deactivate the component. The caller gets the component and reaches the panel through
// _rewardPanelParent.
RewardPanel* ComposeRewardPanel(engine::GameObject& hud, engine::GameObject& room) {
    auto* reward = room.AddComponent<RewardPanel>();
    engine::GameObject* panel = Node("RewardPanel", &hud, false);
    reward->_rewardPanelParent = panel;
    engine::GameObject* totals = Node("Totals", panel);
    reward->_totalSoftCurrencyReward = Label("SoftCurrency", totals);
    reward->_totalHardCurrencyReward = Label("HardCurrency", totals);
    // This total gets a starting text, so it reads 0 unless something sets it later; the other two
    // totals get none here.
    reward->_totalHardCurrencyReward->SetText("0");
    reward->_totalExperienceReward = Label("Experience", totals);
    // The lines appear one after another once the panel is filled.
    engine::GameObject* participation = Node("Participation", panel, false);
    reward->_participationParent = participation;
    reward->_participationRewardText = Label("Reward", participation);
    engine::GameObject* winning = Node("Winning", panel, false);
    reward->_winningRewardParent = winning;
    reward->_winningRewardText = Label("Reward", winning);
    engine::GameObject* kills = Node("Kills", panel, false);
    reward->_killParent = kills;
    reward->_killCountText = Label("Count", kills);
    reward->_killRewardText = Label("Reward", kills);
    reward->_noRewardParent = Node("NoReward", panel, false);

    const engine::Ref<RewardPanel> self(reward);
    // The offer starts hidden. Its effect and boosted amount are children of the button, so they
    // appear and disappear with it.
    engine::GameObject* video = Node("RewardedButton", panel, false);
    reward->_rewardedButton = video->AddComponent<ui::Button>();
    reward->_rewardedButton->AddClickListener([self] {
        if (RewardPanel* p = self.Get()) p->Click_RewardedButton();
    });
    reward->_rewardedButtonEffect = Node("Effect", video);
    reward->_videoBoostSoftCurrencyReward = Label("BoostedSoftCurrency", video);
    reward->_rewardedVideo = Node("RewardedVideo", panel, false);
    // Active from the start, unlike the offer and the reward lines, so it can be used as soon as
    // the panel is shown.
    reward->_continueButton = Node("ContinueButton", panel)->AddComponent<ui::Button>();
    reward->_continueButton->AddClickListener([self] {
        if (RewardPanel* p = self.Get()) p->Click_ContinueButton();
    });
    return reward;
}

}  // namespace ScoreboardTemplates
