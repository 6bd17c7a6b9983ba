// What a command prints on standard output (its help, its version, the score table): written
// whole, or the reason it could not be said on standard error.
#pragma once
#include <string>

namespace host {

// The exit code: 0, or 1 (with a line on standard error) when standard output would not take it.
int print_to_stdout(const std::string& text);

}  // namespace host
