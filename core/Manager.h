/*
 * Layers a protected constructor over SingletonComponent<T>, so a Manager<T> is created only as a
 * base of another class.
 */
#pragma once
#include "core/SingletonComponent.h"

template <class T>
class Manager : public SingletonComponent<T> {
protected:
    Manager() = default;
};
