// Starts another program in the foreground with the door's standard input and output, no
// arguments, and waits for it to end.
#pragma once
#include <string>

namespace host {

// Its exit status, or -1 when it could not be started or did not end by itself.
int run_foreground(const std::string& path);

}  // namespace host
