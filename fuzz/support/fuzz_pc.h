// A PC for fuzz targets: powered on once, on a clock that never sleeps.
#pragma once
#include <cstdint>
#include <string>

namespace fuzz_pc {

// Powers the PC on (once) in a scratch folder and makes it the current directory.
void ensure_powered_on();
// A fresh run: the PC powered on anew (its clock goes on) and every record of the door's code and
// the game back to its start value.
void fresh_run();
// Writes data to a file in the scratch folder; returns its name.
std::string write_file(const char* name, const uint8_t* data, size_t size);

}  // namespace fuzz_pc
