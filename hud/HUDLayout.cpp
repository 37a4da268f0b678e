/*
 * Reads the HUD layout asset and checks each element in file order before handing the layout out.
 * The first bad value throws an error that names the asset, the element's zero-based index and the
 * field. Ids and names are gathered along the way so that repeats are caught.
 */
#include "hud/HUDLayout.h"

#include <cmath>
#include <exception>
#include <set>
#include <stdexcept>

#include "platform/engine/Assets.h"

namespace {

bool IsFinite(const glm::vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Both ends are allowed. NaN fails as well, since comparisons with it are false.
bool IsFraction(const glm::vec2& v) { return v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f; }

}  // namespace

HUDLayout HUDLayout::Load() {
    HUDLayout layout;
    const std::string prefix = std::string("Asset ") + kAsset + ": ";
    JsonHelper::FromAsset(kAsset, layout);
    std::set<int32_t> ids;
    std::set<std::string> names;
    for (size_t i = 0; i < layout.Elements.size(); ++i) {
        const HUDLayoutElement& element = layout.Elements[i];
        const std::string at = prefix + "Elements[" + std::to_string(i) + "].";
        if (element.UniqueId < 1) throw std::runtime_error(at + "UniqueId: expected an id of 1 or more");
        // The insert reports false when the id is already in the set, so the later of two equal
        // elements is the one named in the error. Names work the same way below.
        if (!ids.insert(element.UniqueId).second) throw std::runtime_error(at + "UniqueId: " + std::to_string(element.UniqueId) + " is taken");
        if (element.Name.empty() || element.Name.find('/') != std::string::npos)
            throw std::runtime_error(at + "Name: expected the name of a control");
        if (!names.insert(element.Name).second) throw std::runtime_error(at + "Name: " + element.Name + " is listed twice");
        if (!IsFinite(element.AnchorMin) || !IsFraction(element.AnchorMin))
            throw std::runtime_error(at + "AnchorMin: expected fractions from 0 to 1");
        if (!IsFinite(element.AnchorMax) || !IsFraction(element.AnchorMax))
            throw std::runtime_error(at + "AnchorMax: expected fractions from 0 to 1");
        // Positions and sizes may be negative or large; they only have to be finite.
        if (!IsFinite(element.AnchoredPosition)) throw std::runtime_error(at + "AnchoredPosition: expected finite numbers");
        if (!IsFinite(element.SizeDelta)) throw std::runtime_error(at + "SizeDelta: expected finite numbers");
    }
    return layout;
}
