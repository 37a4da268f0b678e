#include "tests/support/TestFiles.h"
#include "tests/support/WorldFixture.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Assets.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using engine::AnimationCurve;
using engine::AssetError;
using engine::Assets;

using torvex::test::ReadBytes;
using torvex::test::TempFolder;
using torvex::test::WriteBytes;

namespace {

struct TestWeapon {
    std::string name;
    int32_t damage = 0;
    AnimationCurve spread;
};

void from_json(const nlohmann::json& j, TestWeapon& w) {
    j.at("name").get_to(w.name);
    j.at("damage").get_to(w.damage);
    if (w.damage <= 0) throw std::invalid_argument("damage must be positive");
    if (j.contains("spread")) j.at("spread").get_to(w.spread);
}

// The message of the AssetError that `f` throws; a failure when it throws nothing or something else.
template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const AssetError& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not an AssetError: " << e.what();
        return {};
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
}

}  // namespace

TEST(Assets, ReadsJsonUnderTheRoot) {
    TempFolder dir;
    WriteBytes(dir.Path() / "weapons" / "ak.json", R"({"name": "AK", "damage": 30, "spread": [[0, 1], [1, 2]]})");
    const Assets assets(dir.Path());
    EXPECT_EQ(assets.Root(), dir.Path());
    EXPECT_TRUE(assets.Exists("weapons/ak.json"));
    EXPECT_TRUE(assets.Exists("./weapons/ak.json"));
    EXPECT_FALSE(assets.Exists("weapons/m4.json"));
    EXPECT_FALSE(assets.Exists("weapons"));

    const nlohmann::json j = assets.ReadJson("weapons/ak.json");
    EXPECT_EQ(j.at("damage").get<int>(), 30);

    const TestWeapon ak = assets.Load<TestWeapon>("weapons/ak.json");
    EXPECT_EQ(ak.name, "AK");
    EXPECT_EQ(ak.damage, 30);
    EXPECT_FLOAT_EQ(ak.spread.Evaluate(1.0f), 2.0f);
}

TEST(Assets, AMissingFileIsNamed) {
    TempFolder dir;
    const Assets assets(dir.Path());
    const std::string message = ErrorOf([&] { (void)assets.ReadJson("weapons/missing.json"); });
    EXPECT_EQ(message.rfind("Asset weapons/missing.json: file not found", 0), 0u) << message;
    const std::string viaLoad = ErrorOf([&] { (void)assets.Load<TestWeapon>("weapons/missing.json"); });
    EXPECT_EQ(viaLoad.rfind("Asset weapons/missing.json: file not found", 0), 0u) << viaLoad;
}

TEST(Assets, AParseErrorNamesTheFileAndTheLine) {
    TempFolder dir;
    WriteBytes(dir.Path() / "weapons" / "bad.json", "{\n  \"name\": \"AK\",\n  \"damage\" 30\n}\n");
    WriteBytes(dir.Path() / "empty.json", "");
    const Assets assets(dir.Path());
    const std::string message = ErrorOf([&] { (void)assets.ReadJson("weapons/bad.json"); });
    EXPECT_EQ(message.rfind("Asset weapons/bad.json: parse error at line 3", 0), 0u) << message;
    EXPECT_EQ(message.find("[json.exception"), std::string::npos) << message;

    const std::string empty = ErrorOf([&] { (void)assets.ReadJson("empty.json"); });
    EXPECT_EQ(empty.rfind("Asset empty.json: parse error", 0), 0u) << empty;
}

TEST(Assets, PathsThatLeaveTheRootAreRefused) {
    TempFolder dir;
    WriteBytes(dir.Path() / "outside.json", "{}");
    WriteBytes(dir.Path() / "assets" / "inside.json", "{}");
    const Assets assets(dir.Path() / "assets");
    ASSERT_TRUE(assets.Exists("inside.json"));

    const std::string outside = (dir.Path() / "outside.json").string();
    for (const std::string& path : {std::string("../outside.json"), std::string("sub/../../outside.json"),
                                    std::string("sub/../inside.json"), outside, std::string("")}) {
        SCOPED_TRACE(path);
        const std::string message = ErrorOf([&] { (void)assets.ReadJson(path); });
        EXPECT_EQ(message.rfind("Asset " + path + ": ", 0), 0u) << message;
        EXPECT_FALSE(assets.Exists(path));
    }
}

TEST(Assets, ConversionErrorsNameTheFileAndTheField) {
    TempFolder dir;
    WriteBytes(dir.Path() / "weapons" / "typo.json", R"({"name": "AK", "damag": 30})");
    WriteBytes(dir.Path() / "weapons" / "type.json", R"({"name": "AK", "damage": "thirty"})");
    WriteBytes(dir.Path() / "weapons" / "zero.json", R"({"name": "AK", "damage": 0})");
    WriteBytes(dir.Path() / "weapons" / "curve.json", R"({"name": "AK", "damage": 3, "spread": [[0, 1], {"time": 1}]})");
    const Assets assets(dir.Path());

    const std::string typo = ErrorOf([&] { (void)assets.Load<TestWeapon>("weapons/typo.json"); });
    EXPECT_EQ(typo, "Asset weapons/typo.json: key 'damage' not found");
    const std::string type = ErrorOf([&] { (void)assets.Load<TestWeapon>("weapons/type.json"); });
    EXPECT_EQ(type, "Asset weapons/type.json: (/damage) type must be number, but is string");
    const std::string zero = ErrorOf([&] { (void)assets.Load<TestWeapon>("weapons/zero.json"); });
    EXPECT_EQ(zero, "Asset weapons/zero.json: damage must be positive");
    const std::string curve = ErrorOf([&] { (void)assets.Load<TestWeapon>("weapons/curve.json"); });
    EXPECT_EQ(curve, "Asset weapons/curve.json: (/spread/1) curve key 1: key 'value' not found");
}

TEST(Assets, AssetErrorKeepsItsParts) {
    const AssetError e("maps/dust.json", "no spawn points");
    EXPECT_STREQ(e.what(), "Asset maps/dust.json: no spawn points");
    EXPECT_EQ(e.RelativePath(), "maps/dust.json");
    EXPECT_EQ(e.Problem(), "no spawn points");
}

WORLD_TEST(Assets, CurrentIsTheAssetsOfTheWorld) {
    ASSERT_EQ(Assets::Current(), &World().GetAssets());
    EXPECT_EQ(Assets::Current()->Root(), fs::path(TORVEX_ASSETS_DIR));
}
