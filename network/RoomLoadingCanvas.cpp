#include "network/RoomLoadingCanvas.h"

#include "platform/engine/Log.h"

void RoomLoadingCanvas::UpdateText(const std::string& text) {
    engine::WorldLocal<State>::Get().text = text;
    engine::Log("Room loading: " + text);
}
