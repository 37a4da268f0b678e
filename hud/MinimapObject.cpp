/*
 * Converts world coordinates to places on the minimap through the manager's current map and
 * content size.
 */
#include "hud/MinimapObject.h"

#include "hud/MinimapManager.h"
#include "match/MapSettings.h"
#include "platform/ui/RectTransform.h"

glm::vec2 MinimapObject::MapPosition(float x, float z) const {
    const MinimapManager* manager = MinimapManager::Instance();
    const MapSettings* map = manager->CurrentMapSettings.get();
    const ui::RectTransform* content = manager->ContentRectTransform.Get();
    if (!map || !content) return _imagePosition;
    const glm::vec2 size = content->SizeDelta();
    // With borders -50 and 50 and a content 200 wide, z = 25 gives (25 + 50) / 100 * 200 - 100 =
    // 50. Positions beyond a border land outside the content.
    return {NormalizeValue(z, map->LeftWorldBorder, map->RightWorldBorder, -size.x / 2.0f, size.x / 2.0f),
            NormalizeValue(x, map->UpWorldBorder, map->DownWorldBorder, size.y / 2.0f, -size.y / 2.0f)};
}

void MinimapObject::UpdatePosition(float x, float z) {
    _imagePosition = MapPosition(x, z);
    if (ui::RectTransform* rect = _rectTransform.Get()) rect->SetAnchoredPosition(_imagePosition);
}
