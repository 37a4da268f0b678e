/*
 * Pairs the ids of the two sides of a hit, which EventEnemyHit hands to its handlers by value.
 * Both ids are 0 until the constructor or a setter fills them.
 */
#pragma once
// A shooter hit an enemy; a value record.
#include <cstdint>

class EnemyHitData {
public:
    EnemyHitData() = default;
    EnemyHitData(int32_t shooterID, int32_t victimID) : m_shooterID(shooterID), m_victimID(victimID) {}

    int32_t ShooterID() const { return m_shooterID; }
    void SetShooterID(int32_t value) { m_shooterID = value; }
    int32_t VictimID() const { return m_victimID; }
    void SetVictimID(int32_t value) { m_victimID = value; }

private:
    int32_t m_shooterID = 0;
    int32_t m_victimID = 0;
};
