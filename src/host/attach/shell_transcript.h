// What the sysop's shell has written to its terminal, for a console that attaches while the
// shell runs (or after every console has left it): written on that console's cleared screen, it
// shows the shell as it stands, prompt and all, so that nobody has to type blind. Only the last
// kShellTranscriptCap bytes or so are kept, cut where a line starts, so that no escape sequence
// is cut in two.
#pragma once
#include <cstddef>
#include <string>

namespace host {

constexpr size_t kShellTranscriptCap = 64 * 1024;

struct ShellTranscript {
  std::string bytes;
};

// The shell wrote these.
void transcript_add(ShellTranscript& t, const char* data, size_t n);
// What brings a console's normal screen to the shell's: the screen cleared, then the transcript.
std::string transcript_replay(const ShellTranscript& t);

}  // namespace host
