/*
 * Checks how Assets turns a path relative to its root into parsed JSON or a typed value, and how
 * failures come out as an AssetError that starts with the path as the caller gave it. Most tests
 * write real files into a temporary folder and read them back through ReadJson, ReadShared or
 * Load. Copies of an Assets share their parsed documents, so the caching tests read through
 * several copies and compare pointers. Load goes through the from_json of TestWeapon, which
 * supplies the conversion failures.
 */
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
#include <vector>

namespace fs = std::filesystem;
using engine::AnimationCurve;
using engine::AssetError;
using engine::Assets;

using torvex::test::ReadBytes;
using torvex::test::TempFolder;
using torvex::test::WriteBytes;

namespace {

// Load needs a from_json for this type, and the JSON library finds it by argument-dependent
// lookup, so both have to stay in the same namespace. The spread keeps its default when the file
// leaves it out.
struct TestWeapon {
    std::string name;
    int32_t damage = 0;
    AnimationCurve spread;
};

// Using at() makes name and damage required, since it throws for a missing key, where the
// non-const operator[] would insert a null.
void from_json(const nlohmann::json& j, TestWeapon& w) {
    j.at("name").get_to(w.name);
    j.at("damage").get_to(w.damage);
    // Throws an exception that is not from the JSON library, so the tests can see that Load wraps
    // errors of this kind too.
    if (w.damage <= 0) throw std::invalid_argument("damage must be positive");
    if (j.contains("spread")) j.at("spread").get_to(w.spread);
}

// The message of the AssetError that `f` throws; a failure when it throws nothing or something else.
template <class F>
std::string ErrorOf(F&& f) {
    // Handlers are tried in order, so the one for AssetError stands before the general one.
    try {
        f();
    } catch (const AssetError& e) {
        return e.what();
    } catch (const std::exception& e) {
        // ADD_FAILURE records the failure and goes on. The fatal FAIL cannot be used here, because
        // it needs a function that returns void.
        ADD_FAILURE() << "not an AssetError: " << e.what();
        return {};
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
}

}  // namespace

TEST(Assets, ReadsJsonUnderTheRoot) {
    TempFolder dir;
    // The spread is a list of time and value pairs, so evaluating it at time 1 gives the second
    // key's value, 2.
    WriteBytes(dir.Path() / "weapons" / "ak.json", R"({"name": "AK", "damage": 30, "spread": [[0, 1], [1, 2]]})");
    const Assets assets(dir.Path());
    EXPECT_EQ(assets.Root(), dir.Path());
    EXPECT_TRUE(assets.Exists("weapons/ak.json"));
    EXPECT_TRUE(assets.Exists("./weapons/ak.json"));
    EXPECT_FALSE(assets.Exists("weapons/m4.json"));
    // A folder is there under this name, but only a file counts as an asset.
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
    // Calling rfind with position 0 tests for a prefix: it gives 0 only if the message starts with
    // the text. What follows is left open, and the message is printed on failure.
    EXPECT_EQ(message.rfind("Asset weapons/missing.json: file not found", 0), 0u) << message;
    const std::string viaLoad = ErrorOf([&] { (void)assets.Load<TestWeapon>("weapons/missing.json"); });
    EXPECT_EQ(viaLoad.rfind("Asset weapons/missing.json: file not found", 0), 0u) << viaLoad;
}

TEST(Assets, AParseErrorNamesTheFileAndTheLine) {
    TempFolder dir;
    // The colon is missing after "damage", which is on the third line of the text, so that is the
    // line the error has to name.
    WriteBytes(dir.Path() / "weapons" / "bad.json", "{\n  \"name\": \"AK\",\n  \"damage\" 30\n}\n");
    WriteBytes(dir.Path() / "empty.json", "");
    const Assets assets(dir.Path());
    const std::string message = ErrorOf([&] { (void)assets.ReadJson("weapons/bad.json"); });
    EXPECT_EQ(message.rfind("Asset weapons/bad.json: parse error at line 3", 0), 0u) << message;
    // The JSON library starts its messages with a bracketed exception tag. It must not reach the
    // reader of the error.
    EXPECT_EQ(message.find("[json.exception"), std::string::npos) << message;

    // An empty file is a parse error, not a null or empty document.
    const std::string empty = ErrorOf([&] { (void)assets.ReadJson("empty.json"); });
    EXPECT_EQ(empty.rfind("Asset empty.json: parse error", 0), 0u) << empty;
}

TEST(Assets, PathsThatLeaveTheRootAreRefused) {
    TempFolder dir;
    WriteBytes(dir.Path() / "outside.json", "{}");
    WriteBytes(dir.Path() / "assets" / "inside.json", "{}");
    // The root is a subfolder, so ../outside.json names a file that really exists. Its refusal
    // then cannot be put down to a missing file.
    const Assets assets(dir.Path() / "assets");
    ASSERT_TRUE(assets.Exists("inside.json"));

    const std::string outside = (dir.Path() / "outside.json").string();
    // The path sub/../inside.json would normalise to a file inside the root and is refused all the
    // same, so staying inside after normalisation is not enough. The absolute path and the empty
    // one are refused as well.
    for (const std::string& path : {std::string("../outside.json"), std::string("sub/../../outside.json"),
                                    std::string("sub/../inside.json"), outside, std::string("")}) {
        SCOPED_TRACE(path);
        const std::string message = ErrorOf([&] { (void)assets.ReadJson(path); });
        // The path appears just as it was passed in, not normalised; for the empty path the
        // message starts with "Asset : ".
        EXPECT_EQ(message.rfind("Asset " + path + ": ", 0), 0u) << message;
        EXPECT_FALSE(assets.Exists(path));
    }
}

TEST(Assets, ConversionErrorsNameTheFileAndTheField) {
    TempFolder dir;
    WriteBytes(dir.Path() / "weapons" / "typo.json", R"({"name": "AK", "damag": 30})");
    WriteBytes(dir.Path() / "weapons" / "type.json", R"({"name": "AK", "damage": "thirty"})");
    WriteBytes(dir.Path() / "weapons" / "zero.json", R"({"name": "AK", "damage": 0})");
    // The second curve key has a time but no value, so the fault lies two levels down, at
    // /spread/1.
    WriteBytes(dir.Path() / "weapons" / "curve.json", R"({"name": "AK", "damage": 3, "spread": [[0, 1], {"time": 1}]})");
    const Assets assets(dir.Path());

    const std::string typo = ErrorOf([&] { (void)assets.Load<TestWeapon>("weapons/typo.json"); });
    // The missing key belongs to the top-level object, so no pointer comes before the text. The
    // wrong type below is placed by its pointer, /damage.
    EXPECT_EQ(typo, "Asset weapons/typo.json: key 'damage' not found");
    const std::string type = ErrorOf([&] { (void)assets.Load<TestWeapon>("weapons/type.json"); });
    EXPECT_EQ(type, "Asset weapons/type.json: (/damage) type must be number, but is string");
    const std::string zero = ErrorOf([&] { (void)assets.Load<TestWeapon>("weapons/zero.json"); });
    // The text thrown by from_json is kept unchanged behind the file's name.
    EXPECT_EQ(zero, "Asset weapons/zero.json: damage must be positive");
    const std::string curve = ErrorOf([&] { (void)assets.Load<TestWeapon>("weapons/curve.json"); });
    // The pointer gives the place in the file, and the curve's own conversion adds the index of
    // the key.
    EXPECT_EQ(curve, "Asset weapons/curve.json: (/spread/1) curve key 1: key 'value' not found");
}

// A file is parsed once for every copy of the assets, and again once it is rewritten.
TEST(Assets, AFileIsParsedOnceUntilItIsRewritten) {
    TempFolder dir;
    const fs::path file = dir.Path() / "weapons" / "ak.json";
    WriteBytes(file, R"({"name": "AK", "damage": 30})");
    const Assets assets(dir.Path());
    const Assets copy = assets;
    const auto first = assets.ReadShared("weapons/ak.json");
    // Compares shared pointers, not contents: equal pointers prove that the same parsed document
    // was handed out, and that both spellings of the path lead to one entry.
    EXPECT_EQ(assets.ReadShared("./weapons/ak.json"), first);
    EXPECT_EQ(copy.ReadShared("weapons/ak.json"), first);
    EXPECT_EQ(assets.ReadJson("weapons/ak.json"), *first);

    WriteBytes(file, R"({"name": "AK", "damage": 31})");  // same size, newer time
    EXPECT_EQ(assets.ReadJson("weapons/ak.json").at("damage"), 31);
    // The closing brace is missing. The good document parsed before must not be served in its
    // place.
    WriteBytes(file, R"({"name": "AK", "damage": 30)");
    const std::string broken = ErrorOf([&] { (void)assets.ReadJson("weapons/ak.json"); });
    EXPECT_EQ(broken.rfind("Asset weapons/ak.json: parse error", 0), 0u) << broken;
    fs::remove(file);
    // Asked through the copy, which must also notice that the file is gone although the shared
    // store had parsed it.
    const std::string gone = ErrorOf([&] { (void)copy.ReadShared("weapons/ak.json"); });
    EXPECT_EQ(gone.rfind("Asset weapons/ak.json: file not found", 0), 0u) << gone;
}

// Preloaded files read as they would without it, while the loader is still at work or after;
// what does not parse is reported to its reader, and paths that are no assets are skipped.
TEST(Assets, PreloadedFilesReadAsTheirTextSays) {
    TempFolder dir;
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) {
        // Spreads the files over three subfolders, 20 in each, so the preload has to descend below
        // settings; number 7 becomes settings/sub1/s7.json.
        const std::string name = "settings/sub" + std::to_string(i % 3) + "/s" + std::to_string(i) + ".json";
        WriteBytes(dir.Path() / name, R"({"index": )" + std::to_string(i) + R"(, "list": [1, 2, 3]})");
        names.push_back(name);
    }
    WriteBytes(dir.Path() / "settings" / "broken.json", "{\"index\": ");
    WriteBytes(dir.Path() / "settings" / "notes.txt", "not an asset");
    WriteBytes(dir.Path() / "outside.json", "{}");
    // Joining with an empty string puts a separator at the end of the root, so this form of the
    // root is covered too.
    const Assets assets(dir.Path() / "");
    {
        // The copy that starts the preload dies at the end of this block while assets lives on, so
        // the store has to outlast the copy that started the loading.
        const Assets reader = assets;
        // The last entry is also covered by the folder settings, so one file is asked for twice.
        reader.Preload({"settings", "missing", "../outside.json", "", "settings/sub0/s0.json"});
        // Read backwards, so most reads come before the loader got to the file.
        for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) {
            EXPECT_EQ(reader.ReadShared(names[static_cast<size_t>(i)])->at("index"), i) << names[static_cast<size_t>(i)];
        }
        const std::string broken = ErrorOf([&] { (void)reader.ReadJson("settings/broken.json"); });
        EXPECT_EQ(broken.rfind("Asset settings/broken.json: parse error", 0), 0u) << broken;
    }
    // A second preload of the same files finds them parsed; the store ends with its last copy.
    assets.Preload({"settings"});
    // This may come before or after the loader reaches the file, and the result has to be the same
    // either way.
    EXPECT_EQ(assets.ReadShared(names[7])->at("index"), 7);
}

TEST(Assets, AssetErrorKeepsItsParts) {
    const AssetError e("maps/dust.json", "no spawn points");
    // The message is put together from the two constructor arguments, and both stay available on
    // their own.
    EXPECT_STREQ(e.what(), "Asset maps/dust.json: no spawn points");
    EXPECT_EQ(e.RelativePath(), "maps/dust.json");
    EXPECT_EQ(e.Problem(), "no spawn points");
}

WORLD_TEST(Assets, CurrentIsTheAssetsOfTheWorld) {
    // Compares addresses: Current has to be the world's own object, not an equal copy.
    ASSERT_EQ(Assets::Current(), &World().GetAssets());
    EXPECT_EQ(Assets::Current()->Root(), fs::path(TORVEX_ASSETS_DIR));
}
