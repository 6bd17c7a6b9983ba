// The program's own options, answered before the PC is powered on: nothing is read, created or
// taken over. Only a first argument that is exactly one of them counts; any other first argument
// is the door's configuration file, as it always was.
#pragma once
#include <string>

namespace host {

enum class Usage { none, help, version };

// --help or -h, --version, or none.
Usage usage_asked(int argc, char** argv);

// The usage: the command line, the files, the machine configuration with the wire names, the
// exit codes.
std::string usage_text();
// The game's name and version, the build's, and the copyright with the licence.
std::string version_lines(const char* game_version, const char* build_version);

// Prints the text asked for on standard output; the exit code: 0, or 1 (with a line on standard
// error) when standard output would not take it.
int usage_print(Usage what, const char* game_version, const char* build_version);

}  // namespace host
