#pragma once
// The killcam's scene parts: the killer card, the spectating controls, the respawn countdown, the
// spectator camera with its frozen picture, and the two mixes.
class KillcamManager;

namespace KillcamTemplates {

void Compose(KillcamManager& killcam);

}  // namespace KillcamTemplates
