// The clock texts of DoorState and the caller's time limit.
#pragma once
#include <cstdint>

void read_clock_text(char* buffer);  // HH:MM:SS, 9 bytes
void read_date_text(char* buffer);   // MM/DD/YY, 9 bytes
int16_t minutes_of(const char* hh_mm);
int16_t minutes_elapsed();
int16_t minutes_left();
int16_t minutes_to_event();
void door_check_time();
// How long from now (µs) the answer of door_check_time stays as it is: the PC's clock watch.
int64_t door_time_unchanged_us();
void apply_event_limit();
void show_event_warning();
// The older PCBOARD.SYS layout: minutes_remaining from time_allowed and logon_time.
void apply_old_layout_allowance();
// A 16-bit value, low byte first, into pcboard_image at an offset.
void store_pcboard_word(int16_t value, uint16_t offset);
