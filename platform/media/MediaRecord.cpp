/*
 * Supplies the frame stamp for records, reading the frame counter only while a world exists.
 */
#include "platform/media/MediaRecord.h"

#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace media {

int32_t CurrentFrame() { return engine::World::Current() ? engine::Time::frameCount() : 0; }

}  // namespace media
