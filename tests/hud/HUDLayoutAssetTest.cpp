// The authored layout of the movable controls: what the loader refuses (ids that a zeroed layout
// line could reach or that repeat, names that are not controls, anchors off the screen,
// non-finite numbers), and that the match scene stops on it or on a control it lacks.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boot/MatchScene.h"
#include "hud/HUDLayout.h"
#include "tests/support/MatchWorld.h"
#include "tests/support/OwnAssetsWorld.h"
#include "tests/support/WorldFixture.h"

namespace {

// The shipped assets, copied, so a test may rewrite the layout.
class LayoutAssetWorld : public torvex::test::OwnAssetsWorld {
protected:
    bool CopiesAuthoredAssets() const override { return true; }
    // A layout of the given elements, each written as {"UniqueId": ..., ...}.
    void Write(const std::vector<std::string>& elements) {
        std::string json = R"({"Elements": [)";
        for (size_t i = 0; i < elements.size(); ++i) json += (i ? "," : "") + elements[i];
        WriteAsset(HUDLayout::kAsset, json + "]}");
    }
    static std::string LoadError() {
        return ErrorOf([] { HUDLayout::Load(); });
    }
};

const std::string kFire = R"({"UniqueId": 1, "Name": "FireButton"})";

}  // namespace

WORLD_TEST_F(LayoutAssetWorld, TheLoaderRefusesIdsNamesAnchorsAndNumbersNoScreenCanUse) {
    struct Case {
        std::string second;  // the element after kFire
        std::string error;   // empty: it loads
    };
    const std::vector<Case> cases = {
        {R"({"UniqueId": 2, "Name": "JumpButton", "AnchorMin": {"x": 1, "y": 0}, "AnchorMax": {"x": 1, "y": 0}})", ""},
        {R"({"UniqueId": 0, "Name": "JumpButton"})", "Elements[1].UniqueId: expected an id of 1 or more"},
        {R"({"UniqueId": -3, "Name": "JumpButton"})", "Elements[1].UniqueId: expected an id of 1 or more"},
        {R"({"UniqueId": 1, "Name": "JumpButton"})", "Elements[1].UniqueId: 1 is taken"},
        {R"({"UniqueId": 2})", "Elements[1].Name: expected the name of a control"},
        {R"({"UniqueId": 2, "Name": "Controls/JumpButton"})", "Elements[1].Name: expected the name of a control"},
        {R"({"UniqueId": 2, "Name": "FireButton"})", "Elements[1].Name: FireButton is listed twice"},
        {R"({"UniqueId": 2, "Name": "JumpButton", "AnchorMin": {"x": 1.5, "y": 0}})", "Elements[1].AnchorMin: expected fractions from 0 to 1"},
        {R"({"UniqueId": 2, "Name": "JumpButton", "AnchorMax": {"x": "NaN", "y": 0}})", "Elements[1].AnchorMax: expected fractions from 0 to 1"},
        {R"({"UniqueId": 2, "Name": "JumpButton", "AnchoredPosition": {"x": "Infinity", "y": 0}})",
         "Elements[1].AnchoredPosition: expected finite numbers"},
        {R"({"UniqueId": 2, "Name": "JumpButton", "SizeDelta": {"x": 1, "y": "-Infinity"}})", "Elements[1].SizeDelta: expected finite numbers"},
        {R"({"UniqueId": "two", "Name": "JumpButton"})", "Elements[1].UniqueId: expected a number, found string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        Write({kFire, c.second});
        EXPECT_EQ(LoadError(), c.error.empty() ? "" : std::string("Asset ") + HUDLayout::kAsset + ": " + c.error);
    }
}

WORLD_TEST_F(LayoutAssetWorld, TheMatchSceneStopsOnABadLayoutOrAControlItLacks) {
    torvex::test::LoadAuthoredSettings();
    struct Case {
        std::string element;
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"({"UniqueId": 0, "Name": "JumpButton"})",
         "Match scene: Asset hud/HUDLayout.json: Elements[1].UniqueId: expected an id of 1 or more"},
        {R"({"UniqueId": 2, "Name": "TeleportButton"})", "Match scene: Asset hud/HUDLayout.json: Elements[1].Name: no control \"TeleportButton\" on the match screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Write({kFire, c.element});
        try {
            MatchScene::Build("Harbor");
            ADD_FAILURE() << "the build went on";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}
