#pragma once
// Tweens: a number or a colour moved from one value to another over game time, shaped by an
// easing curve, played once, a set number of times or forever (restarting or going back and
// forth), and killed on request. A TweenPlayer on an object runs the tweens of that object: they
// advance in its Update (so they pause while the object is inactive) and end with it.
//
// A tween applies its start value when it is played and advances from the next frame on; after
// its last loop it applies its end value exactly, calls its completion and is removed. Killing a
// tween stops it where it is, or first applies its end value when asked to complete.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Script.h"

namespace engine {
class GameObject;
}

namespace ui {

class Text;
class Image;

enum class Ease : int32_t {
    Linear = 0,
    InQuad = 1,
    OutQuad = 2,
    InOutQuad = 3,
    // Holds close to the start, then rushes to the end in the last part of the time.
    InFlash = 4,
    // Leaves the start at once, then settles slowly on the end.
    OutFlash = 5,
};

// The eased fraction for a time fraction in 0..1 (clamped): 0 at 0, 1 at 1.
float Evaluate(Ease ease, float t);

enum class LoopType : int32_t {
    Restart = 0,  // every loop runs from the start value to the end value
    Yoyo = 1,     // every other loop runs back from the end value to the start value
};

class TweenPlayer;

// Names one tween; reads as not playing once the tween has ended, was killed or its object is gone.
class TweenHandle {
public:
    TweenHandle() = default;
    bool IsPlaying() const;
    // Stops the tween; with complete, it first takes its end value and calls its completion.
    void Kill(bool complete = false);

private:
    friend class TweenPlayer;
    TweenHandle(TweenPlayer* player, uint32_t id);
    engine::Ref<TweenPlayer> m_player;
    uint32_t m_id = 0;
};

struct TweenOptions {
    Ease ease = Ease::Linear;
    int32_t loops = 1;  // plays of the tween; -1 for forever; 0 or less (but -1) plays once
    LoopType loopType = LoopType::Restart;
    std::function<void()> onComplete;
};

class TweenPlayer : public engine::Script {
public:
    // At most this many tweens at once on one object; a tween past it is logged once and not played.
    static constexpr std::size_t kMaxTweens = 64;

    // The player of the object, added to it when it has none.
    static TweenPlayer& On(engine::GameObject& object);

    // A duration that is not finite or below 0 is taken as 0 (the end value on the next frame).
    TweenHandle PlayFloat(float from, float to, float duration, std::function<void(float)> apply,
                          TweenOptions options = {});
    TweenHandle PlayColor(const glm::vec4& from, const glm::vec4& to, float duration,
                          std::function<void(const glm::vec4&)> apply, TweenOptions options = {});

    bool IsPlaying(uint32_t id) const;
    void Kill(uint32_t id, bool complete);
    void KillAll(bool complete);
    std::size_t Count() const { return m_tweens.size(); }

protected:
    void Update() override;

private:
    struct Entry {
        uint32_t id = 0;
        glm::vec4 from{0.0f};
        glm::vec4 to{0.0f};
        float duration = 0.0f;
        float elapsed = 0.0f;  // within the current loop
        int32_t loopsLeft = 1;  // -1 forever
        int32_t loopIndex = 0;
        int32_t startFrame = 0;
        TweenOptions options;
        std::function<void(const glm::vec4&)> apply;
        bool dead = false;
    };
    TweenHandle Add(const glm::vec4& from, const glm::vec4& to, float duration,
                    std::function<void(const glm::vec4&)> apply, TweenOptions options);
    void Apply(const Entry& entry, float fraction);
    void Finish(Entry& entry);
    void RemoveDead();

    // Entries keep their place while callbacks add tweens during an update.
    std::vector<std::unique_ptr<Entry>> m_tweens;
    bool m_updating = false;
    uint32_t m_nextId = 1;
    bool m_warnedFull = false;
};

// The alpha of a text or an image from its current value to `to`.
TweenHandle FadeAlpha(Text& text, float to, float duration, TweenOptions options = {});
TweenHandle FadeAlpha(Image& image, float to, float duration, TweenOptions options = {});

}  // namespace ui
