// The bomb generator: a 32-bit linear congruential generator giving 15-bit values.
#pragma once
#include <cstdint>

void random_seed(uint16_t seed);
// The next value, 0 to 32767.
int16_t random_next();
// 0 to n - 1, as (n * r) / 32768.
int16_t random_below(int16_t n);
