#pragma once
// Quits the application when the back key (Escape) goes down.
#include "platform/engine/Script.h"

class QuitOnEscapeOrBack : public engine::Script {
public:
    QuitOnEscapeOrBack();
    ~QuitOnEscapeOrBack() override;

    void Update() override;
};
