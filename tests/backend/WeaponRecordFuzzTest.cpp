// Peers' bytes reach the weapon-record decoder unchecked; whatever they hold, decoding must end
// in an instance or a logged drop, never a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "backend/PlayerWeaponData.h"
#include "backend/WeaponWireRecord.h"
#include "tests/backend/CatalogWorld.h"

using PlayerService::Data::PlayerWeaponData;

namespace {

constexpr int kIterations = 4000;

}  // namespace

TEST(WeaponWireRecord, EncodeAndDecodeAreInverse) {
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i) {
        WeaponWireRecord record;
        record.WeaponId = static_cast<uint8_t>(random());
        record.Level = static_cast<uint8_t>(random());
        record.SkinId = static_cast<uint8_t>(random());
        record.AmmoInClip = static_cast<uint8_t>(random());
        record.OwnedAmmo = static_cast<uint8_t>(random());
        record.OwnerId = static_cast<int16_t>(random());
        record.InstanceId = static_cast<int16_t>(random());
        record.WielderId = static_cast<int16_t>(random());
        const auto bytes = record.Encode();
        EXPECT_EQ(bytes[3], 2);
        const auto decoded = WeaponWireRecord::Decode(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->Encode(), bytes);
    }
    EXPECT_FALSE(WeaponWireRecord::Decode(std::vector<uint8_t>(11, 0)));
}

class WeaponRecordFuzz : public torvex::test::CatalogWorld {};

WORLD_TEST_F(WeaponRecordFuzz, RandomAndTruncatedBuffersNeverCrash) {
    // Thousands of expected drops; the capture still sees them, the console need not.
    World().GetLogger().SetConsoleEnabled(false);
    std::mt19937 random(20240611);
    // Mostly valid-looking records (catalog weapons, small levels and skins) so the decoder goes
    // past its first checks, mixed with raw noise and cut or padded lengths.
    const uint8_t weapons[] = {7, 9, 12, 21, 0, 42, 255};
    int decoded = 0;
    for (int i = 0; i < kIterations; ++i) {
        std::vector<uint8_t> bytes(WeaponWireRecord::kSize);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        if (random() % 4 != 0) {
            bytes[0] = weapons[random() % std::size(weapons)];
            bytes[2] = static_cast<uint8_t>(random() % 4);
        }
        switch (random() % 5) {
            case 0: bytes.resize(random() % WeaponWireRecord::kSize); break;
            case 1: bytes.resize(WeaponWireRecord::kSize + 1 + random() % 8, static_cast<uint8_t>(random())); break;
            default: break;
        }
        if (PlayerWeaponData::Deserialize(bytes)) ++decoded;
        if (i % 500 == 0) {
            PlayerWeaponData::DeleteAllData();
            Logs().Clear();
        }
    }
    // The generator must reach the accepting path too, or the test proves little.
    EXPECT_GT(decoded, kIterations / 10);
}
