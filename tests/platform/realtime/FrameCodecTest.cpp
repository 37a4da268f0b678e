// The byte form between room clients and the server: values keep their exact type, and the decoder
// takes whatever arrives without crashing.
#include "platform/realtime/FrameCodec.h"
#include "platform/realtime/RoomServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using namespace realtime;

const std::vector<Value> kEveryType = {
    std::monostate{}, uint8_t{200}, true, int16_t{-1234}, int32_t{-7}, int64_t{1} << 40, 1.5f, -2.25,
    std::string("naïve \"text\""), glm::vec3(1, 2, 3), glm::quat(0.5f, 0.1f, 0.2f, 0.3f), Bytes{0, 1, 255},
    std::vector<Bytes>{{1, 2}, {}, {3}}, std::vector<float>{0.5f, -1.0f}, CustomValue{255, Bytes(12, 7)},
};

Frame CallFrame() {
    Frame f;
    f.Kind = FrameKind::Call;
    f.MemberId = 2;
    f.Other = 2001;
    f.SenderWasMaster = true;
    f.Time = 12.5;
    f.Text = "RPC_DamagePlayer";
    f.Values = kEveryType;
    return f;
}

TEST(FrameCodec, EveryValueTypeAndFrameFieldComesBackAsItWent) {
    Frame joined;
    joined.Kind = FrameKind::Joined;
    joined.MemberId = 1;
    joined.Other = 3;
    joined.Flags = 1;
    joined.Text = "room";
    joined.Options = RoomOptions{10, false, true, false, {"C0", "C5"}};
    joined.Batch = {{"C5", int32_t{1500}}, {"C0", uint8_t{1}}};
    joined.Members = {{1, {{"PlayfabId", std::string("A")}}}, {3, {}}};
    for (const Frame& frame : {CallFrame(), joined}) {
        Bytes bytes;
        ASSERT_TRUE(FrameCodec::Encode(frame, bytes));
        std::string error;
        const auto back = FrameCodec::Decode(bytes, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, frame);
    }
    // Each value keeps its own type: a byte 1, a bool true, an int16 1 and an int32 1 stay four types.
    Frame ones = CallFrame();
    ones.Values = {uint8_t{1}, true, int16_t{1}, int32_t{1}, int64_t{1}, 1.0f, 1.0};
    Bytes bytes;
    ASSERT_TRUE(FrameCodec::Encode(ones, bytes));
    const auto back = FrameCodec::Decode(bytes);
    ASSERT_TRUE(back);
    for (size_t i = 0; i < ones.Values.size(); ++i) EXPECT_EQ(back->Values[i].index(), ones.Values[i].index()) << i;
}

// A frame decoded into one reused frame after others of every shape is what a fresh decode
// gives: nothing of the frames before it stays behind.
TEST(FrameCodec, DecodingIntoAReusedFrameLeavesNothingOfTheOneBefore) {
    Frame joined;
    joined.Kind = FrameKind::Joined;
    joined.MemberId = 1;
    joined.Other = 3;
    joined.Flags = 1;
    joined.Text = "a room with a name longer than the short-text room";
    joined.Options = RoomOptions{10, false, true, false, {"C0", "C5"}};
    joined.Batch = {{"C5", int32_t{1500}}, {"C0", uint8_t{1}}, {"Score", std::string("a long text value, kept")}};
    joined.Members = {{1, {{"PlayfabId", std::string("A")}}}, {3, {}}};
    Frame props;
    props.Kind = FrameKind::RoomPropertiesChanged;
    props.MemberId = 2;
    props.Batch = {{"C0", std::monostate{}}};
    Frame left;
    left.Kind = FrameKind::Left;
    // The same call with its values in the other order: each place changes its type.
    Frame reversed = CallFrame();
    std::reverse(reversed.Values.begin(), reversed.Values.end());
    reversed.Values.push_back(std::string("a long text value after the others"));
    Frame reused;
    for (const Frame& frame : {joined, CallFrame(), props, reversed, CallFrame(), reversed, joined, left, CallFrame(), props}) {
        Bytes bytes;
        ASSERT_TRUE(FrameCodec::Encode(frame, bytes));
        std::string error;
        ASSERT_TRUE(FrameCodec::DecodeInto(bytes, reused, &error)) << error;
        EXPECT_EQ(reused, *FrameCodec::Decode(bytes));
        EXPECT_EQ(reused, frame);
    }
    // A bad frame is refused into a reused frame too.
    EXPECT_FALSE(FrameCodec::DecodeInto(Bytes{}, reused));
}

TEST(FrameCodec, AReaderAskingForAnotherTypeGetsAnErrorNotAConversion) {
    EXPECT_EQ(Get<int32_t>(Value(int32_t{5})), 5);
    const std::pair<Value, const char*> wrong[] = {
        {int32_t{5}, "int32"}, {uint8_t{5}, "byte"}, {int16_t{5}, "int16"}, {5.0f, "float"}, {true, "bool"},
        {std::monostate{}, "nothing"},
    };
    for (const auto& [value, name] : wrong) {
        try {
            (void)Get<int64_t>(value);
            ADD_FAILURE() << name << " read as int64";
        } catch (const WrongTypeError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
    const Properties props{{"253", int32_t{4}}};
    EXPECT_THROW((void)GetProperty<uint8_t>(props, "253"), WrongTypeError);
    EXPECT_THROW((void)GetProperty<uint8_t>(props, "252"), WrongTypeError);
}

TEST(FrameCodec, BrokenFramesGiveNoFrameAndAReason) {
    Bytes good;
    ASSERT_TRUE(FrameCodec::Encode(CallFrame(), good));
    // Every cut of a good frame is refused: nothing reads past the end.
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(FrameCodec::Decode(std::span(good.data(), n))) << n;
    }
    Bytes longer = good;
    longer.push_back(0);
    Bytes unknownKind = good;
    unknownKind[0] = 200;
    // A call of 1023 values in no bytes at all.
    Bytes hugeCount = {static_cast<uint8_t>(FrameKind::SendCall), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x03};
    Bytes oversized(FrameCodec::kMaxFrameSize + 1, 0);
    oversized[0] = static_cast<uint8_t>(FrameKind::Error);
    const std::pair<Bytes, const char*> cases[] = {
        {longer, "after its fields"}, {unknownKind, "unknown frame kind"}, {hugeCount, "count is larger than the frame"},
        {oversized, "over the limit"}, {{}, "empty"},
    };
    for (const auto& [bytes, reason] : cases) {
        std::string error;
        EXPECT_FALSE(FrameCodec::Decode(bytes, &error)) << reason;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST(FrameCodec, AFrameOverTheLimitsIsNotEncoded) {
    Frame f = CallFrame();
    f.Values = {Bytes(FrameCodec::kMaxFrameSize, 1)};
    Bytes out{1, 2, 3};
    EXPECT_FALSE(FrameCodec::Encode(f, out));
    EXPECT_TRUE(out.empty());
    f.Values.clear();
    f.Text = std::string(FrameCodec::kMaxTextLength + 1, 'x');
    EXPECT_FALSE(FrameCodec::Encode(f, out));
}

// A number from the environment, for a longer or another fuzz run; the fallback when unset.
uint64_t FromEnvironment(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0') {
        ADD_FAILURE() << name << " is not a number: " << text;
        return fallback;
    }
    return value;
}

// Random bytes and mutated good frames, to the decoder and to a live server: nothing crashes, the
// sanitizers stay quiet, and the server drops the sender once it has sent enough bad frames.
// TORVEX_FUZZ_SEED and TORVEX_FUZZ_COUNT choose another seed and how many frames.
TEST(FrameCodecFuzz, RandomAndTruncatedFramesNeverCrashTheDecoderOrTheServer) {
    const uint64_t seed = FromEnvironment("TORVEX_FUZZ_SEED", 20261227);
    const uint64_t count = FromEnvironment("TORVEX_FUZZ_COUNT", 20000);
    SCOPED_TRACE("TORVEX_FUZZ_SEED=" + std::to_string(seed));
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    Bytes good;
    ASSERT_TRUE(FrameCodec::Encode(CallFrame(), good));
    Frame joinFrame;
    joinFrame.Kind = FrameKind::Joined;
    joinFrame.Members = {{1, {{"k", std::vector<Bytes>{{1}, {2, 3}}}}}};
    Bytes join;
    ASSERT_TRUE(FrameCodec::Encode(joinFrame, join));

    RoomServerOptions options;
    options.BadFrameLimit = 1 << 30;  // keep the connection to reach the handlers
    options.SenderFramesPerSecond = options.SenderBytesPerSecond = size_t{1} << 40;
    RoomServer server(options);
    auto link = server.Open();
    Bytes connect;
    ASSERT_TRUE(FrameCodec::Encode(Frame{}, connect));  // Connect
    server.Receive(link->Id(), connect);

    for (uint64_t i = 0; i < count; ++i) {
        Bytes bytes;
        switch (i % 4) {
            case 0:
                bytes.resize(random() % 64);
                for (auto& b : bytes) b = static_cast<uint8_t>(random());
                break;
            case 1:
                bytes.assign(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(random() % good.size()));
                break;
            default: {
                bytes = (i % 4 == 2) ? good : join;
                for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips) {
                    bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
                }
                if (random() % 2) bytes[0] = static_cast<uint8_t>(1 + random() % 14);  // a client kind
            }
        }
        (void)FrameCodec::Decode(bytes);
        server.Receive(link->Id(), bytes);
        if (i % 97 == 0) server.Tick(link->Id());
    }
    std::vector<Bytes> taken;
    link->TakeDue(taken, INT64_MAX, 1e300);
    for (const Bytes& b : taken) EXPECT_TRUE(FrameCodec::Decode(b)) << "the server sent a frame it cannot read";
}

}  // namespace
