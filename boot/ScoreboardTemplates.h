#pragma once
// The match screen's scoreboard and results screen: the scoreboard's row prefab, its panel under
// the screen's canvas with the authored settings, the results screen with its rows, and the
// reward panel on the room object.
namespace engine {
class GameObject;
class Prefabs;
}  // namespace engine
class GameEndScoreboard;
class RewardPanel;
class Scoreboard;

namespace ScoreboardTemplates {

inline constexpr const char* kRowTemplate = "hud/ScoreBoardItem";
// Rows of the results screen: a team of the largest room each, and the whole room in free-for-all.
inline constexpr int kTeamRows = 5;
inline constexpr int kFFARows = 10;

void Register(engine::Prefabs& prefabs);
// The scoreboard under the canvas, with the settings of assets/hud/ScoreBoardSettings.json; an
// asset that does not read, or that names no registered row prefab, stops the scene build.
Scoreboard* ComposeScoreboard(engine::GameObject& hud);
// The results screen under the canvas and the reward panel on the room object.
void ComposeResults(GameEndScoreboard& results, engine::GameObject& hud, engine::GameObject& room);
// The reward panel on the room object, its widgets hidden under the canvas: the totals, the lines
// of participation, win and kills, the private-room note, the video offer and the continue button.
RewardPanel* ComposeRewardPanel(engine::GameObject& hud, engine::GameObject& room);

}  // namespace ScoreboardTemplates
