/*
 * Declares the enum with a fixed int32_t base, so events can carry it by value without its
 * enumerators.
 */
#pragma once
#include <cstdint>

enum class DisconnectCause : int32_t;
