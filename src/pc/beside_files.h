// The files a program writes whole beside the one they replace (TARGET.PID.N.new), put in place
// once written: their names, and the leftovers of programs that ended before putting theirs in
// place (killed between the two steps), which nothing else would ever remove.
#pragma once
#include <string>

namespace pc {

// The n-th name beside target that this program may make a file of.
std::string beside_name(const std::string& target, int n);

// Removes target's leftovers: files beside it of a program that no longer runs, untouched for a
// minute (a file of another machine sharing the folder is never that old while in use).
void remove_leftovers_beside(const std::string& target);

}  // namespace pc
