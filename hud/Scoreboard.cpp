#include "hud/Scoreboard.h"

void Scoreboard::ChangeActivation(bool activation, bool /*fromButton*/, int32_t /*page*/) {
    m_open = activation;
    ++m_changes;
}
