#include "game/random.h"

namespace {

uint32_t random_state = 0;

}  // namespace

void random_seed(uint16_t seed) {
  random_state = seed;
}

int16_t random_next() {
  random_state = random_state * 22695477u + 1u;
  return static_cast<int16_t>((random_state >> 16) & 32767);
}

int16_t random_below(int16_t n) {
  int32_t r = random_next();
  return static_cast<int16_t>(static_cast<int32_t>(n) * r / 32768);
}
