/*
 * Polls the back key every frame and asks the world to quit when it goes down.
 */
#include "core/QuitOnEscapeOrBack.h"

#include "platform/engine/World.h"

QuitOnEscapeOrBack::QuitOnEscapeOrBack() = default;
QuitOnEscapeOrBack::~QuitOnEscapeOrBack() = default;

void QuitOnEscapeOrBack::Update() {
    if (GetWorld().BackKeyDown()) GetWorld().Quit();
}
