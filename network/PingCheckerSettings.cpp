/*
 * Loads the tuning asset into a settings object and refuses it unless the values are in range.
 * Read errors and range errors both leave Load as a runtime error that starts with the asset path,
 * so callers never receive a half-checked object from it.
 */
#include "network/PingCheckerSettings.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/engine/Assets.h"

namespace {

std::runtime_error AssetError(const std::string& what) {
    return std::runtime_error(std::string("Asset ") + PingCheckerSettings::kAssetPath + ": " + what);
}

bool Finite(const glm::vec4& colour) {
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(colour[i])) return false;
    }
    return true;
}

}  // namespace

// Checks in a fixed order and stops at the first problem, so an asset with two bad fields reports
// the second after the first is corrected.
std::optional<std::string> PingCheckerSettings::CheckValues() const {
    if (_pingLimit <= 0) return std::string("_pingLimit: expected milliseconds above 0");
    if (_checkInterval <= 0) return std::string("_checkInterval: expected seconds above 0");
    // PingChecker sizes its ring by this count and writes slot 0 on the first check, so the ring
    // needs at least one slot.
    if (_collectPingCount < 1 || _collectPingCount > kMaxCollectPingCount)
        return "_collectPingCount: expected a count from 1 to " + std::to_string(kMaxCollectPingCount);
    if (_warnFor < 0) return std::string("_warnFor: expected a count of 0 or more");
    // NaN compares false with everything and would slip past the range test alone, hence the
    // separate finite test.
    if (!std::isfinite(_disconnectIn) || _disconnectIn < 0.0f) return std::string("_disconnectIn: expected seconds of 0 or more");
    if (!std::isfinite(_minAlpha) || _minAlpha < 0.0f || _minAlpha > 1.0f) return std::string("_minAlpha: expected a value from 0 to 1");
    if (!Finite(_warningColor)) return std::string("_warningColor: expected finite components");
    if (!std::isfinite(_blinkTime) || _blinkTime < 0.0f) return std::string("_blinkTime: expected seconds of 0 or more");
    if (!Finite(_disconnectColor)) return std::string("_disconnectColor: expected finite components");
    return std::nullopt;
}

std::shared_ptr<PingCheckerSettings> PingCheckerSettings::Load() {
    auto settings = std::make_shared<PingCheckerSettings>();
    try {
        JsonHelper::FromJson(engine::Assets::Current()->ReadJson(kAssetPath), *settings);
    } catch (const std::exception& e) {
        throw AssetError(e.what());
    }
    // Stays outside the try block: thrown inside it, the error would be caught and given the path
    // prefix twice.
    if (const std::optional<std::string> problem = settings->CheckValues()) throw AssetError(*problem);
    return settings;
}
