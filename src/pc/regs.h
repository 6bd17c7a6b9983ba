// The register set a software interrupt is called with and answers in.
#pragma once
#include <cstdint>

namespace pc {

struct Regs;

// An interrupt handler: what an entry of the vector table points at. A hook keeps the handler it
// replaced and calls it to pass a call on ("chaining").
using Vector = void (*)(Regs&);

struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  // DS:DX of calls that take a buffer or a text (DOS 40h).
  const void* ds_dx = nullptr;
  // ES:BX of calls that return a far pointer to data (a driver's identification text).
  const void* es_bx = nullptr;
  // The handler of DOS 25h (set vector, DS:DX) and 35h (get vector, ES:BX).
  Vector vector = nullptr;
  bool carry = false;
  bool zero = false;
};

inline uint8_t ah(const Regs& r) {
  return static_cast<uint8_t>(r.ax >> 8);
}
inline uint8_t al(const Regs& r) {
  return static_cast<uint8_t>(r.ax);
}
inline uint8_t bh(const Regs& r) {
  return static_cast<uint8_t>(r.bx >> 8);
}
inline uint8_t bl(const Regs& r) {
  return static_cast<uint8_t>(r.bx);
}
inline uint8_t ch(const Regs& r) {
  return static_cast<uint8_t>(r.cx >> 8);
}
inline uint8_t cl(const Regs& r) {
  return static_cast<uint8_t>(r.cx);
}
inline uint8_t dh(const Regs& r) {
  return static_cast<uint8_t>(r.dx >> 8);
}
inline uint8_t dl(const Regs& r) {
  return static_cast<uint8_t>(r.dx);
}
inline uint16_t hilo(uint8_t hi, uint8_t lo) {
  return static_cast<uint16_t>(hi << 8 | lo);
}
inline void set_ah(Regs& r, uint8_t v) {
  r.ax = hilo(v, al(r));
}
inline void set_al(Regs& r, uint8_t v) {
  r.ax = hilo(ah(r), v);
}
inline void set_ch(Regs& r, uint8_t v) {
  r.cx = hilo(v, cl(r));
}
inline void set_cl(Regs& r, uint8_t v) {
  r.cx = hilo(ch(r), v);
}
inline void set_dh(Regs& r, uint8_t v) {
  r.dx = hilo(v, dl(r));
}
inline void set_dl(Regs& r, uint8_t v) {
  r.dx = hilo(dh(r), v);
}

}  // namespace pc
