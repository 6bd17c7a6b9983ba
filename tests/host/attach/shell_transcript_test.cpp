// What a console that attaches during the sysop's shell is shown of it.
#include "host/attach/shell_transcript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShellTranscript, KeepsTheLastLinesWholeWithinItsCap) {
  host::ShellTranscript t;
  std::string all;
  for (int i = 0; all.size() < 3 * host::kShellTranscriptCap; ++i) {
    // Coloured lines: a cut anywhere but at a line's start could leave half a sequence.
    std::string line = "\x1b[1;32m" + std::to_string(i) + " $ ls\x1b[0m\r\n";
    all += line;
    transcript_add(t, line.data(), line.size());
  }
  ASSERT_LE(t.bytes.size(), host::kShellTranscriptCap);
  EXPECT_GT(t.bytes.size(), host::kShellTranscriptCap - 64);
  EXPECT_EQ(t.bytes.substr(0, 2), "\x1b[");
  EXPECT_EQ(all.substr(all.size() - t.bytes.size()), t.bytes);
  EXPECT_EQ(host::transcript_replay(t), "\x1b[H\x1b[2J" + t.bytes);
}

}  // namespace
