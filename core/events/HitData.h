#pragma once
// The hits of one resolved shot: the ray hits, the shot, and the collider profile of each hit,
// index for index. The two lists are the sender's, read during the send, not copies.
#include <vector>

#include "core/events/ShootData.h"
#include "platform/physics/Physics.h"

class ObjectProfile;

class HitData {
public:
    HitData() = default;
    HitData(const std::vector<ObjectProfile*>* objectProfileList, const std::vector<physics::RaycastHit>* raycastHitList,
            const ::ShootData& shootData)
        : _raycastHitList(raycastHitList), _shootData(shootData), _objectProfileList(objectProfileList) {}

    // As the constructor, on an existing record: its shot keeps the room of its direction list.
    void Set(const std::vector<ObjectProfile*>* objectProfileList, const std::vector<physics::RaycastHit>* raycastHitList,
             const ::ShootData& shootData) {
        _objectProfileList = objectProfileList;
        _raycastHitList = raycastHitList;
        _shootData = shootData;
    }

    // Empty lists when the sender gave none.
    const std::vector<physics::RaycastHit>& RaycastHitList() const {
        return _raycastHitList != nullptr ? *_raycastHitList : Empty<physics::RaycastHit>();
    }
    const ::ShootData& ShootData() const { return _shootData; }
    const std::vector<ObjectProfile*>& ObjectProfileList() const {
        return _objectProfileList != nullptr ? *_objectProfileList : Empty<ObjectProfile*>();
    }

private:
    template <class T>
    static const std::vector<T>& Empty() {
        static const std::vector<T> empty;  // a constant
        return empty;
    }

    const std::vector<physics::RaycastHit>* _raycastHitList = nullptr;
    ::ShootData _shootData;
    const std::vector<ObjectProfile*>* _objectProfileList = nullptr;
};
