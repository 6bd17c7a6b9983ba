// The DOS console output device with an ANSI console driver loaded: DOS function 02h and writes
// to handles 1 and 2 arrive here one character at a time. It interprets SGR (0 1 5 7 30-37
// 40-47), CUP (H and f), ED (2J), EL (K), CUU CUD CUF CUB, and save/restore cursor (s u), and
// writes everything through int 10h, so that hooks on int 10h see every character.
#pragma once
#include <cstdint>

namespace pc {

void ansi_console_put(uint8_t ch);
// The attribute the console driver writes text in.
uint8_t ansi_console_attribute();

void ansi_console_reset();

}  // namespace pc
