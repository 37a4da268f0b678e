/*
 * Runs timed changes of a value for one object. PlayFloat, PlayColor and FadeAlpha all end in Add,
 * which stores an entry and applies its start value; Update then advances the entries through
 * Apply, and Finish ends them. Ended entries are only marked dead, and RemoveDead erases them
 * while m_updating is false, because callbacks may play or kill tweens while a loop walks the
 * list. Handles hold an id and a Ref to the player, and look the tween up again at each call.
 */
#include "platform/ui/Tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/glm.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ui {

float Evaluate(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InFlash:
            return t * t * t * t;
        case Ease::OutFlash: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u * u;
        }
    }
    return t;
}

TweenHandle::TweenHandle(TweenPlayer* player, uint32_t id) : m_player(player), m_id(id) {}

bool TweenHandle::IsPlaying() const {
    const TweenPlayer* player = m_player.Get();
    return player && player->IsPlaying(m_id);
}

void TweenHandle::Kill(bool complete) {
    if (TweenPlayer* player = m_player.Get()) player->Kill(m_id, complete);
}

TweenPlayer& TweenPlayer::On(engine::GameObject& object) {
    if (auto* player = object.GetComponent<TweenPlayer>()) return *player;
    return *object.AddComponent<TweenPlayer>();
}

TweenHandle TweenPlayer::PlayFloat(float from, float to, float duration, std::function<void(float)> apply,
                                   TweenOptions options) {
    if (!apply) return {};
    // A number travels in the x of a vec4, so floats and colours share one kind of entry.
    return Add(glm::vec4(from, 0.0f, 0.0f, 0.0f), glm::vec4(to, 0.0f, 0.0f, 0.0f), duration,
               [apply = std::move(apply)](const glm::vec4& v) { apply(v.x); }, std::move(options));
}

TweenHandle TweenPlayer::PlayColor(const glm::vec4& from, const glm::vec4& to, float duration,
                                   std::function<void(const glm::vec4&)> apply, TweenOptions options) {
    if (!apply) return {};
    return Add(from, to, duration, std::move(apply), std::move(options));
}

TweenHandle TweenPlayer::Add(const glm::vec4& from, const glm::vec4& to, float duration,
                             std::function<void(const glm::vec4&)> apply, TweenOptions options) {
    const bool finite = std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(from.z) &&
                        std::isfinite(from.w) && std::isfinite(to.x) && std::isfinite(to.y) &&
                        std::isfinite(to.z) && std::isfinite(to.w);
    if (!finite) {
        engine::LogError("Tween: start or end value is not finite; not played");
        return {};
    }
    // During an update the dead entries must stay, since a loop further up the call stack is
    // indexing the list.
    if (!m_updating) RemoveDead();
    size_t live = 0;
    // Dead entries may still be in the list, so its size would overstate how many tweens are
    // running.
    for (const auto& e : m_tweens) live += e->dead ? 0 : 1;
    if (live >= kMaxTweens) {
        if (!m_warnedFull) engine::LogError("Tween: too many tweens on one object; not played");
        m_warnedFull = true;
        return {};
    }
    auto entry = std::make_unique<Entry>();
    entry->id = m_nextId++;
    // When the counter wraps, 0 is skipped because it is the id of a default handle.
    if (m_nextId == 0) m_nextId = 1;
    entry->from = from;
    entry->to = to;
    entry->duration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
    // -1 is kept as the mark for endless; 0 or -5 becomes 1.
    entry->loopsLeft = options.loops == -1 ? -1 : std::max(1, options.loops);
    entry->startFrame = engine::Time::frameCount();
    entry->options = std::move(options);
    entry->apply = std::move(apply);
    Entry& added = *entry;
    m_tweens.push_back(std::move(entry));
    Apply(added, 0.0f);
    return TweenHandle(this, added.id);
}

bool TweenPlayer::IsPlaying(uint32_t id) const {
    return std::any_of(m_tweens.begin(), m_tweens.end(), [id](const auto& e) { return e->id == id && !e->dead; });
}

void TweenPlayer::Apply(const Entry& entry, float fraction) {
    // On a Yoyo loop running back, time is mirrored before easing, so the curve is retraced: with
    // InQuad, a fraction of 0.25 gives 0.75 squared, 0.5625.
    const bool back = entry.options.loopType == LoopType::Yoyo && entry.loopIndex % 2 == 1;
    entry.apply(glm::mix(entry.from, entry.to, Evaluate(entry.options.ease, back ? 1.0f - fraction : fraction)));
}

void TweenPlayer::Finish(Entry& entry) {
    // Marked before the callbacks run, so that a Kill made from one of them skips this entry
    // instead of finishing it twice.
    entry.dead = true;
    const bool back = entry.options.loopType == LoopType::Yoyo && entry.loopIndex % 2 == 1;
    // A Yoyo with an even number of loops ends on its way back: with 2 loops loopIndex is 1 here,
    // and the last value is `from`.
    entry.apply(back ? entry.from : entry.to);
    if (entry.options.onComplete) entry.options.onComplete();
}

void TweenPlayer::RemoveDead() {
    std::erase_if(m_tweens, [](const auto& e) { return e->dead; });
}

void TweenPlayer::Kill(uint32_t id, bool complete) {
    // Entries are removed only outside an update, so the one found stays alive through its callbacks.
    const bool updating = m_updating;
    // The previous flag is put back afterwards, so a Kill made from a callback of Update leaves
    // the removal to Update.
    m_updating = true;
    for (size_t i = 0; i < m_tweens.size(); ++i) {
        Entry& e = *m_tweens[i];
        if (e.id != id || e.dead) continue;
        if (complete) {
            Finish(e);
        } else {
            e.dead = true;
        }
        break;
    }
    m_updating = updating;
    if (!m_updating) RemoveDead();
}

void TweenPlayer::KillAll(bool complete) {
    const bool updating = m_updating;
    m_updating = true;
    for (size_t i = 0; i < m_tweens.size(); ++i) {
        Entry& e = *m_tweens[i];
        if (e.dead) continue;
        if (complete) {
            Finish(e);
        } else {
            e.dead = true;
        }
    }
    m_updating = updating;
    if (!m_updating) RemoveDead();
}

void TweenPlayer::Update() {
    const float dt = engine::Time::deltaTime();
    const int32_t frame = engine::Time::frameCount();
    m_updating = true;
    // Tweens played by a callback during this pass wait for the next frame.
    const size_t count = m_tweens.size();
    for (size_t i = 0; i < count && i < m_tweens.size(); ++i) {
        Entry& e = *m_tweens[i];
        // A tween played earlier in this frame keeps its start value until the next one.
        if (e.dead || e.startFrame == frame) continue;
        e.elapsed += dt;
        bool finished = false;
        // Whole loops that fit in this frame's time end at once; a zero-length loop is one a frame.
        while (e.duration <= 0.0f || e.elapsed >= e.duration) {
            // An endless tween has loopsLeft -1 and fails the first test, so it is not counted
            // down.
            if (e.loopsLeft > 0 && --e.loopsLeft == 0) {
                finished = true;
                break;
            }
            // The remainder carries over, so loops don't drift: with duration 0.5 and elapsed 1.2,
            // an endless tween passes two loops and goes on from 0.2, a fraction of 0.4.
            e.elapsed = e.duration > 0.0f ? e.elapsed - e.duration : 0.0f;
            // Only odd or even matters to Yoyo, so the index stays 0 or 1 however long the tween
            // runs.
            e.loopIndex = (e.loopIndex + 1) % 2;
            // With no duration the loop condition stays true, so an endless tween would otherwise
            // hang here.
            if (e.duration <= 0.0f) break;
        }
        if (finished) {
            Finish(e);
        } else {
            Apply(e, e.duration > 0.0f ? e.elapsed / e.duration : 0.0f);
        }
    }
    m_updating = false;
    RemoveDead();
}

namespace {

template <class Widget>
TweenHandle FadeWidget(Widget& widget, float to, float duration, TweenOptions options) {
    const glm::vec4 colour = widget.Color();
    // The callback holds a Ref and asks it for the widget at each step, doing nothing once it
    // gives null.
    engine::Ref<Widget> target(&widget);
    return TweenPlayer::On(*widget.GetGameObject())
        .PlayFloat(colour.a, to, duration,
                   [target](float alpha) {
                       if (Widget* w = target.Get()) {
                           // The colour is read afresh each step, so changes made to red, green or
                           // blue during the fade are kept.
                           glm::vec4 c = w->Color();
                           c.a = alpha;
                           w->SetColor(c);
                       }
                   },
                   std::move(options));
}

}  // namespace

TweenHandle FadeAlpha(Text& text, float to, float duration, TweenOptions options) {
    return FadeWidget(text, to, duration, std::move(options));
}

TweenHandle FadeAlpha(Image& image, float to, float duration, TweenOptions options) {
    return FadeWidget(image, to, duration, std::move(options));
}

}  // namespace ui
