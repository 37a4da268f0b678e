#pragma once
// Position, rotation and scale of a game object in its parent's space, and the hierarchy.
// Conventions: +Y up, +Z forward, +X right; Euler angles in degrees, applied z, then x, then y.
#include "platform/engine/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class World;

class Transform final : public Component {
public:
    Transform() = default;
    ~Transform() override;

    glm::vec3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(const glm::vec3& p) { WritePosition(p); }
    glm::quat LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(const glm::quat& q) { WriteRotation(glm::normalize(q)); }
    glm::vec3 LocalScale() const { return m_localScale; }
    void SetLocalScale(const glm::vec3& s) {
        if (s == m_localScale) return;
        m_localScale = s;
        NotePoseChanged();
    }

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 LossyScale() const;

    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    void SetForward(const glm::vec3& forward);

    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
    glm::vec3 TransformVector(const glm::vec3& v) const;
    glm::vec3 InverseTransformVector(const glm::vec3& v) const;

    void Translate(const glm::vec3& delta, bool worldSpace = false);
    void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Hierarchy; the children are owned by the parent's game object.
    Transform* Parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root() const;
    int ChildCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;

    // Euler helpers shared by the rotation setters and readers.
    static glm::quat FromEuler(const glm::vec3& degrees);
    static glm::vec3 ToEuler(const glm::quat& q);
    static glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));

    // Pose followers: things that mirror the world pose of a transform (colliders) without
    // reading every pose they follow before each use. A follower counts itself on its transform
    // (AddPoseFollower, walking up the ancestors). A transform with followers on it or below is
    // queued in its world's list of changed poses at its first local pose or parent change since
    // the list was last taken, so the followers under it know to read their poses again. The list
    // never holds a removed transform.
    void AddPoseFollower();
    void RemovePoseFollower();
    int32_t PoseFollowersBelow() const { return m_followersBelow; }  // on this transform and below
    int32_t PoseFollowersHere() const { return m_followersHere; }
    // Moves the transforms queued in the world since the last call into `out` (cleared first).
    static void TakeChangedPoses(World& world, std::vector<Transform*>& out);
    // Grows whenever a transform with followers below changes parent: what a follower found in
    // its ancestors (a rigid body, say) may have changed.
    static uint64_t FollowedHierarchyVersion(World& world);

private:
    void NotePoseChanged() {
        if (m_followersBelow > 0 && !m_poseQueued) QueuePose();
    }
    // Writing the pose it already has is no change: the followers have nothing to read again.
    void WritePosition(const glm::vec3& p) {
        if (p == m_localPosition) return;
        m_localPosition = p;
        NotePoseChanged();
    }
    void WriteRotation(const glm::quat& q) {
        if (q == m_localRotation) return;
        m_localRotation = q;
        NotePoseChanged();
    }
    void QueuePose();
    void AddFollowersAbove(int32_t count);

    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    int32_t m_followersBelow = 0;
    int32_t m_followersHere = 0;
    bool m_poseQueued = false;
};

}  // namespace engine
