// The character pool with the authored avatar and characters: who gets which object, what a
// refill adds, and what leaving or changing team gives back.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/EventManager.h"
#include "core/events/EventPlayerDisconnect.h"
#include "core/events/EventPlayerJoinTeam.h"
#include "match/BasicSpawnManager.h"
#include "match/CharacterPoolingManager.h"
#include "match/CharacterTemplateLoader.h"
#include "network/GameNetworkManager.h"
#include "network/PlayerNetwork.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "tests/support/MatchWorld.h"

namespace {

// Gives each test a loaded but still empty pool. Tests call CreatePool themselves, because some
// need to change the templates first or to start with nothing idle.
class CharacterPool : public torvex::test::MatchWorld {
protected:
    // The pool treats this id differently from all others: the object he gives back is kept for
    // him alone.
    static constexpr int32_t kLocal = 1;

    // A pool of its own inside the match scene, whose session names the local player (player 1);
    // nobody joins a team or announces a join, so the scene's own pool stays idle.
    void SetUpWorld() override {
        // The base sets up the world that BuildMatch fills, and the two helpers after it work on
        // the scene objects BuildMatch returns, so the order is fixed.
        torvex::test::MatchWorld::SetUpWorld();
        const MatchSceneObjects scene = BuildMatch();
        torvex::test::HoldBackendBridge(scene);
        torvex::test::RemoveTeamPanel(scene);
        m_pool = CharacterTemplateLoader::Load();
        ASSERT_NE(m_pool, nullptr);
    }

    CharacterPoolingManager& Pool() { return *m_pool; }

    // Counts parked models only; a model handed out has left CharacterPool and is not included.
    int32_t IdleCount(PlayerTeam team) const {
        return static_cast<int32_t>(std::count_if(m_pool->CharacterPool.begin(), m_pool->CharacterPool.end(),
                                                  [team](const TeamCharacter& idle) { return idle.Team == team; }));
    }
    // Compares object identity, so another copy of the same template does not count as a match.
    bool InPlayerPool(engine::GameObject* object) const {
        return std::any_of(m_pool->PlayerPool.begin(), m_pool->PlayerPool.end(),
                           [object](const engine::Ref<engine::GameObject>& idle) { return idle.Get() == object; });
    }

private:
    std::shared_ptr<CharacterPoolingManager> m_pool;
};

// The authored file asks for 10 players and 5 models per template. With one Blue and one Red
// template that is 5 x 2 = 10 models, at even indexes Blue and at odd indexes Red.
WORLD_TEST_F(CharacterPool, CreatePoolParksTheAuthoredCountsInactive) {
    Pool().CreatePool();
    ASSERT_TRUE(Pool()._poolParent);
    EXPECT_EQ(Pool()._poolParent->GetGameObject()->Name(), CharacterPoolingManager::kPoolParentName);
    EXPECT_EQ(Pool()._playerParent->GetGameObject()->Name(), CharacterPoolingManager::kPlayersName);
    EXPECT_EQ(Pool()._characterPoolParent->GetGameObject()->Name(), CharacterPoolingManager::kCharactersName);
    EXPECT_EQ(Pool().PlayerPool.size(), 10u);
    // Five rounds of one copy of every template, in template order.
    ASSERT_EQ(Pool().CharacterPool.size(), 10u);
    for (size_t i = 0; i < Pool().CharacterPool.size(); ++i)
        EXPECT_EQ(Pool().CharacterPool[i].Team, i % 2 == 0 ? PlayerTeam::BlueTeam : PlayerTeam::RedTeam) << i;
    // Asks for the state in the hierarchy, not the object's own flag, because a parked model may
    // be active itself and be hidden only by its parent.
    for (const auto& player : Pool().PlayerPool) EXPECT_FALSE(player->ActiveInHierarchy());
    for (const TeamCharacter& idle : Pool().CharacterPool) EXPECT_FALSE(idle.Character->ActiveInHierarchy());
    StepFrames(2);
}

WORLD_TEST_F(CharacterPool, ATakenObjectIsActiveAndGoesBackParkedForTheNextPlayer) {
    Pool().CreatePool();
    // Player 2 is not the local player, so this takes the ordinary path without a held-back
    // object.
    engine::GameObject* first = Pool().GetPlayerFromPool(2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTransform()->Parent(), nullptr);
    EXPECT_TRUE(first->ActiveInHierarchy());
    EXPECT_EQ(Pool().SpawnedPlayers.at(2).Get(), first);
    StepFrames(3);

    // The same remote player again: the old object goes back first, so the pool keeps its size.
    const size_t idle = Pool().PlayerPool.size();
    // The first take left 9 of 10 idle. This one puts the old object back, making 10, and takes
    // another, making 9 again. The returned object sits at the back of the list and a different
    // one is handed out.
    engine::GameObject* second = Pool().GetPlayerFromPool(2);
    EXPECT_NE(second, first);
    EXPECT_EQ(Pool().PlayerPool.size(), idle);
    EXPECT_EQ(Pool().PlayerPool.back().Get(), first);
    EXPECT_EQ(first->GetTransform()->Parent(), Pool()._playerParent.Get());
    EXPECT_FALSE(first->ActiveInHierarchy());

    // Giving back also drops the player's entry, so a later take for the same id has nothing old
    // to return.
    Pool().ReturnBackToPoolPlayer(2);
    EXPECT_FALSE(Pool().SpawnedPlayers.contains(2));
    StepFrames(2);
}

// One of the ten objects goes to the local player, which leaves nine. The twelve takes for ids 2
// to 13 use those up and need three new copies, so the held object would surface if the pool ever
// fell back on it.
WORLD_TEST_F(CharacterPool, TheLocalPlayersObjectIsHeldBackForHim) {
    Pool().CreatePool();
    engine::GameObject* mine = Pool().GetPlayerFromPool(kLocal);
    Pool().ReturnBackToPoolPlayer(kLocal);
    // The returned object goes into its own slot and not into PlayerPool, which is what keeps the
    // other players from drawing it.
    EXPECT_EQ(Pool()._localPlayerPoolObject.Get(), mine);
    EXPECT_FALSE(InPlayerPool(mine));
    EXPECT_FALSE(mine->ActiveInHierarchy());

    // Every other player drains the pool and gets fresh copies; never the held object.
    for (int32_t id = 2; id < 14; ++id) EXPECT_NE(Pool().GetPlayerFromPool(id), mine) << id;
    // The local player gets the very same object again, tracked and without a parent like any
    // other taken one.
    EXPECT_EQ(Pool().GetPlayerFromPool(kLocal), mine);
    EXPECT_EQ(Pool().SpawnedPlayers.at(kLocal).Get(), mine);
    EXPECT_EQ(mine->GetTransform()->Parent(), nullptr);
}

WORLD_TEST_F(CharacterPool, AnEmptyPoolMakesExactlyOneCopyPerTake) {
    // No CreatePool: nothing idle; the parents are made for what is given back.
    EXPECT_TRUE(Pool().PlayerPool.empty());
    // Counting before the take cancels out whatever PlayerNetwork objects the scene already holds.
    // The true argument includes inactive ones, so a spare copy parked out of sight would be
    // noticed too.
    const size_t before = engine::World::Current()->FindObjectsOfType<PlayerNetwork>(true).size();
    engine::GameObject* object = Pool().GetPlayerFromPool(2);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(engine::World::Current()->FindObjectsOfType<PlayerNetwork>(true).size(), before + 1);
    // The new copy goes straight to the player; no second one is made to stay idle.
    EXPECT_TRUE(Pool().PlayerPool.empty());
    Pool().ReturnBackToPoolPlayer(2);
    EXPECT_FALSE(object->ActiveInHierarchy()) << "parked out of play";
    // The object made for player 2 now serves player 3, so giving back feeds the pool even when
    // CreatePool never ran.
    EXPECT_EQ(Pool().GetPlayerFromPool(3), object);
}

WORLD_TEST_F(CharacterPool, WithoutAnIdleModelOfTheTeamARefillAddsOneOfEveryTemplate) {
    Pool().CreatePool();
    // Ids 2 to 6 are five takes, exactly the number of Red models parked; Blue is not touched.
    for (int32_t id = 2; id < 7; ++id) ASSERT_NE(Pool().GetCharacterFromPool(id, PlayerTeam::RedTeam), nullptr);
    ASSERT_EQ(IdleCount(PlayerTeam::RedTeam), 0);
    ASSERT_EQ(IdleCount(PlayerTeam::BlueTeam), 5);

    // The sixth Red request finds none idle and triggers a refill of one Blue and one Red. The Red
    // one is handed out at once, so Blue goes from 5 to 6 and Red from 0 to 1 and back to 0.
    engine::GameObject* red = Pool().GetCharacterFromPool(7, PlayerTeam::RedTeam);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(IdleCount(PlayerTeam::BlueTeam), 6) << "the refill copies Blue too";
    EXPECT_EQ(IdleCount(PlayerTeam::RedTeam), 0);
    EXPECT_EQ(Pool().SpawnedCharacters.at(7).Team, PlayerTeam::RedTeam);
    EXPECT_EQ(Pool().SpawnedCharacters.at(7).Character.Get(), red);
    EXPECT_TRUE(red->ActiveInHierarchy());
    EXPECT_EQ(red->GetTransform()->Parent(), nullptr);

    // A model given back is parked, still active, and handed out again.
    Pool().ReturnBackToPoolCharacter(7);
    // The model keeps its own active flag and disappears only through the parent it is put under.
    EXPECT_EQ(red->GetTransform()->Parent(), Pool()._characterPoolParent.Get());
    EXPECT_TRUE(red->ActiveSelf());
    EXPECT_EQ(IdleCount(PlayerTeam::RedTeam), 1);
    // The same object comes back, so no further refill happened.
    EXPECT_EQ(Pool().GetCharacterFromPool(8, PlayerTeam::RedTeam), red);
}

WORLD_TEST_F(CharacterPool, ANonPlayingTeamGetsAnUntrackedCopyOfTheFirstTemplate) {
    Pool().CreatePool();
    // Both teams use the same player id. That works because the copy is never recorded: there is
    // no earlier model of player 2 to give back.
    for (PlayerTeam team : {PlayerTeam::None, PlayerTeam::Spectator}) {
        const size_t idle = Pool().CharacterPool.size();
        engine::GameObject* model = Pool().GetCharacterFromPool(2, team);
        ASSERT_NE(model, nullptr) << ToString(team);
        // The copy bears the name of the first template's prefab, which tells which template was
        // used.
        EXPECT_EQ(model->Name(), Pool()._teamCharacters.front().Prefab);
        EXPECT_EQ(model->GetTransform()->Parent(), nullptr);
        EXPECT_FALSE(Pool().SpawnedCharacters.contains(2));
        // The idle models stay untouched: the copy was neither taken from the pool nor added to
        // it.
        EXPECT_EQ(Pool().CharacterPool.size(), idle);
    }
}

WORLD_TEST_F(CharacterPool, ATeamWithoutATemplateIsRefusedInsteadOfRefillingForever) {
    // The Red template has to go before CreatePool runs, or the pool would be filled with Red
    // models and the request would succeed.
    Pool()._teamCharacters.erase(std::remove_if(Pool()._teamCharacters.begin(), Pool()._teamCharacters.end(),
                                                [](const TeamCharacter& t) { return t.Team == PlayerTeam::RedTeam; }),
                                 Pool()._teamCharacters.end());
    Pool().CreatePool();
    // Only Blue remains, so five models are idle. The one refill adds a sixth Blue model and still
    // no Red, and the request then ends with null and a logged error.
    const size_t idle = Pool().CharacterPool.size();
    EXPECT_EQ(Pool().GetCharacterFromPool(2, PlayerTeam::RedTeam), nullptr);
    EXPECT_TRUE(Logs().Contains(engine::LogType::Error, "no character of team"));
    EXPECT_EQ(Pool().CharacterPool.size(), idle + 1) << "one refill, then given up";
    EXPECT_FALSE(Pool().SpawnedCharacters.contains(2));
}

WORLD_TEST_F(CharacterPool, LeavingOrChangingTeamGivesBothObjectsBack) {
    Pool().CreatePool();
    // Creating the session here puts its own handlers into the counts below. Created later, it
    // would raise them and spoil the comparison at the end.
    GameNetworkManager::Instance();  // the session hears team changes too
    const size_t disconnectHandlers = EventManager::HandlerCount<EventPlayerDisconnect>();
    const size_t teamHandlers = EventManager::HandlerCount<EventPlayerJoinTeam>();
    Pool().Init();
    // Gives a player both an avatar and a Blue model, so each event below has two objects to
    // release.
    const auto take = [this](int32_t id) {
        Pool().GetPlayerFromPool(id);
        Pool().GetCharacterFromPool(id, PlayerTeam::BlueTeam);
    };
    take(2);
    take(3);
    EventManager::Send(EventPlayerDisconnect::Create(PlayerDisconnectedData("Two", 2, PlayerTeam::BlueTeam, false, "b2")));
    EXPECT_FALSE(Pool().SpawnedPlayers.contains(2));
    EXPECT_FALSE(Pool().SpawnedCharacters.contains(2));
    // The event names player 2, and only his objects may go back.
    EXPECT_TRUE(Pool().SpawnedPlayers.contains(3));
    // Player 3 moves from Blue to Red. His avatar is released along with the model, although only
    // the model depends on the team.
    EventManager::Send(EventPlayerJoinTeam::Create(PlayerJoinTeamData(3, PlayerTeam::RedTeam)));
    EXPECT_FALSE(Pool().SpawnedPlayers.contains(3));
    EXPECT_FALSE(Pool().SpawnedCharacters.contains(3));

    // Destroyed, the pool forgets everything and hears nothing more.
    take(4);
    Pool().Destroy();
    EXPECT_TRUE(Pool().PlayerPool.empty());
    EXPECT_TRUE(Pool().CharacterPool.empty());
    EXPECT_TRUE(Pool().SpawnedPlayers.empty());
    EXPECT_TRUE(Pool().SpawnedCharacters.empty());
    // Compared with the counts taken before Init, so every handler Init added has to be gone.
    EXPECT_EQ(EventManager::HandlerCount<EventPlayerDisconnect>(), disconnectHandlers);
    EXPECT_EQ(EventManager::HandlerCount<EventPlayerJoinTeam>(), teamHandlers);
}

WORLD_TEST_F(CharacterPool, EachMatchCopiesTheTemplatesButNotThePooledObjects) {
    BasicSpawnManager asset;
    asset.CharacterPoolingManager = std::make_shared<CharacterPoolingManager>(Pool());
    // Fills the original first, so that the clone has idle objects it could wrongly take over.
    asset.CharacterPoolingManager->CreatePool();
    // Taken before Init, so the difference below counts registrations from here on.
    const size_t handlers = EventManager::HandlerCount<EventPlayerDisconnect>();
    asset.CharacterPoolingManager->Init();
    const std::shared_ptr<SpawnManagerBase> copy = asset.Clone();
    ASSERT_NE(copy->CharacterPoolingManager, asset.CharacterPoolingManager);
    const CharacterPoolingManager& copied = *copy->CharacterPoolingManager;
    // The template itself is shared between original and clone, while the lists of idle objects
    // start empty. Two matches drawing from one list would hand out the same objects.
    EXPECT_EQ(copied._playerTemplate, Pool()._playerTemplate);
    EXPECT_EQ(copied._teamCharacters.size(), Pool()._teamCharacters.size());
    EXPECT_EQ(copied._playerTemplatePoolCount, 10);
    EXPECT_EQ(copied._teamCharacterPoolCount, 5);
    EXPECT_TRUE(copied.PlayerPool.empty());
    EXPECT_TRUE(copied.CharacterPool.empty());
    EXPECT_EQ(EventManager::HandlerCount<EventPlayerDisconnect>(), handlers + 1) << "only the original is registered";
    asset.Destroy();
}

}  // namespace
