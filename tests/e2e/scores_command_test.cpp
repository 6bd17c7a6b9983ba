// zidivozo --scores as a sysop or a board's script runs it: the table on standard output, a table
// it cannot show refused with the file and the reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pipe_run.h"
#include "shell_run.h"
#include "support/as_user.h"
#include "support/score_file.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using e2e::PipeRun;

using testing_pc::score_file_row;

// Row 2 taken by a caller whose name has a letter of code page 437's upper half.
std::string one_result_table() {
  std::string t = testing_pc::empty_score_file();
  t.replace(43, 43,
            score_file_row("Ren\x82"
                           "e",
                           3, 7, 2));
  return t;
}

struct ScoresCommand : ::testing::Test {
  testing_pc::ScratchFolder folder;
  std::string dir = folder.path();

  PipeRun scores(const std::vector<std::string>& args) {
    std::vector<std::string> all{"--scores"};
    all.insert(all.end(), args.begin(), args.end());
    PipeRun run;
    EXPECT_TRUE(e2e::pipe_run(run, all, dir));
    return run;
  }
  void write(const std::string& name, const std::string& bytes) {
    testing_pc::write_file(fs::path(dir) / name, bytes);
  }
};

// Before anyone played there is no table: the empty one is shown, and nothing is made.
TEST_F(ScoresCommand, MissingTableIsTheEmptyOne) {
  PipeRun run = scores({"asc"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("\r\n |      NONE......................................1.............."
                         ":            |\r\n"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(fs::is_empty(dir));
}

// The table of the current folder, or the one named; the format may be left out (UTF-8 with
// colour), and a lone argument that names no format is the table.
TEST_F(ScoresCommand, WhichTableAndWhichFormat) {
  write("roravoro.scr", one_result_table());
  fs::create_directory(fs::path(dir) / "node2");
  std::string other = one_result_table();
  other.replace(43, 4, "Bo\0\0", 4);
  write("node2/roravoro.scr", other);
  struct Case {
    std::vector<std::string> args;
    std::string shows;
  };
  const Case cases[] = {
      {{"asc"},
       " |      Ren\x82"
       "e...."},
      {{},
       "\x1B[1;37mRen\xC3\xA9"
       "e\x1B[0;37m...."},
      {{"node2/roravoro.scr"}, "\x1B[1;37mBo\x1B[0;37m...."},
      {{"pcb", "node2/roravoro.scr"}, "@X0FBo@X07...."},
  };
  for (const Case& c : cases) {
    PipeRun run = scores(c.args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find(c.shows), std::string::npos) << run.out;
  }
}

TEST_F(ScoresCommand, TablesItCannotShowAreRefused) {
  write("short.scr", one_result_table().substr(0, 100));
  write("long.scr", one_result_table() + "x");
  fs::create_directory(fs::path(dir) / "folder.scr");
  write("t.scr", one_result_table());
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"asc", "short.scr"},
       "cannot read the score table short.scr: cut short at 100 bytes of 344"},
      {{"long.scr"},
       "cannot read the score table long.scr: longer than the 344 bytes of a score "
       "table"},
      {{"folder.scr"}, "cannot read the score table folder.scr: Is a directory"},
      {{"html", "t.scr"}, "no such --scores format: html (ans, asc, utf8, pcb, wwiv, pipe, json)"},
      {{"asc", "t.scr", "more"}, "too many arguments: zidivozo --scores [FORMAT] [TABLE]"},
  };
  for (const Case& c : cases) {
    PipeRun run = scores(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.err;
    EXPECT_EQ(run.err, "zidivozo: " + c.err + "\n");
    EXPECT_EQ(run.out, "");
  }
}

// A table the sysop's user may not read is not taken for a missing one.
TEST_F(ScoresCommand, UnreadableTableIsRefused) {
  write("roravoro.scr", one_result_table());
  ASSERT_EQ(chmod((dir + "/roravoro.scr").c_str(), 0), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  PipeRun run;
  ASSERT_TRUE(e2e::pipe_run_as(run, testing_pc::kNodeUserA, {"--scores", "json"}, dir));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "zidivozo: cannot read the score table roravoro.scr: Permission denied\n");
  EXPECT_EQ(run.out, "");
}

// What a board's web page or script reads: JSON that a JSON reader takes, names in UTF-8.
TEST_F(ScoresCommand, JsonIsReadByAJsonReader) {
  ASSERT_EQ(e2e::shell("command -v jq >/dev/null && echo yes").text, "yes\n")
      << "jq is not installed (apt-get install jq)";
  write("roravoro.scr", one_result_table());
  const e2e::ShellOutput o = e2e::shell("cd '" + dir + "' && '" + ZIDIVOZO_BINARY +
                                        "' --scores json | jq -c '[.rows[] | [.bombs, .name, "
                                        ".minutes, .seconds]]'");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.text,
            "[[1,\"NONE\",null,null],[2,\"Ren\xC3\xA9"
            "e\",3,7],[3,\"NONE\",null,null],"
            "[4,\"NONE\",null,null],[5,\"NONE\",null,null],[6,\"NONE\",null,null],"
            "[7,\"NONE\",null,null],[8,\"NONE\",null,null]]\n");
}

}  // namespace
