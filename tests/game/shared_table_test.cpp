// Nodes of a board in folders of their own share one fastest-players table through links, and end
// their games at the same moment: every node's result is in the table afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace game_test {
namespace {

constexpr int kNodes = 48;  // six for each row
constexpr int kRounds = 5;

struct Node {
  pid_t pid = -1;
  int output = -1;  // what it printed
};

// Node i's process, held at the gate until every node is ready, then recording its result: row
// i % 8 + 1, in i seconds, so that each row's fastest is its first node.
Node start_node(int i, const int gate[2]) {
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  Node node;
  node.pid = fork();
  if (node.pid == 0) {
    dup2(out[1], 1);
    close(gate[1]);
    char go;
    if (read(gate[0], &go, 1) != 0 || chdir(("node" + std::to_string(i)).c_str()) != 0) _exit(3);
    const std::string name = "Node " + std::to_string(i);
    const std::string bombs = std::to_string(i % 8 + 1);
    const std::string seconds = std::to_string(i);
    execl(ZIDIVOZO_RECORD_SCORE, "record_score", name.c_str(), bombs.c_str(), "0", seconds.c_str(),
          static_cast<char*>(nullptr));
    _exit(4);
  }
  close(out[1]);
  node.output = out[0];
  return node;
}

// The node's exit code and what it printed.
std::string finish(const Node& node, int& code) {
  std::string text;
  char bytes[64];
  for (ssize_t n; (n = read(node.output, bytes, sizeof bytes)) > 0;) text.append(bytes, n);
  close(node.output);
  int status = 0;
  waitpid(node.pid, &status, 0);
  code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return text;
}

// Row k's name in the 344-byte table (43 bytes a row, the name first).
std::string row_name(const std::string& table, int k) {
  return std::string(table.c_str() + (k - 1) * 43);
}

TEST(SharedTable, NodesEndingAtOnceLoseNoResult) {
  for (const bool hard : {false, true}) {
    for (int round = 0; round < kRounds; ++round) {
      const std::string what =
          std::string(hard ? "hard" : "symbolic") + " links, round " + std::to_string(round);
      testing_pc::ScratchFolder scratch;
      std::filesystem::create_directories("common");
      // A hard link needs a table to name; a symbolic one may lead to none yet.
      if (hard) testing_pc::write_file("common/roravoro.scr", "");
      for (int i = 0; i < kNodes; ++i) {
        const std::string folder = "node" + std::to_string(i);
        std::filesystem::create_directories(folder);
        if (hard)
          std::filesystem::create_hard_link("common/roravoro.scr", folder + "/roravoro.scr");
        else
          std::filesystem::create_symlink("../common/roravoro.scr", folder + "/roravoro.scr");
      }
      int gate[2];
      ASSERT_EQ(pipe(gate), 0);
      std::vector<Node> nodes;
      for (int i = 0; i < kNodes; ++i) nodes.push_back(start_node(i, gate));
      close(gate[0]);
      close(gate[1]);  // every node goes at once
      for (int i = 0; i < kNodes; ++i) {
        int code = 0;
        const std::string printed = finish(nodes[i], code);
        EXPECT_EQ(code, 0) << what << ", node " << i;
        EXPECT_TRUE(printed == "taken\n" || printed == "kept\n") << what << ": " << printed;
      }
      const std::string table = testing_pc::read_file("common/roravoro.scr");
      ASSERT_EQ(table.size(), 344u) << what;
      for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(row_name(table, k), "Node " + std::to_string(k - 1)) << what << ", row " << k;
      // Nothing but the table is left beside it, and, where the nodes reach it through symbolic
      // links, its bulletins, which show the table as the last node left it.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator("common"),
                              std::filesystem::directory_iterator()),
                hard ? 1 : 3)
          << what;
      if (!hard) {
        const std::string bulletin = testing_pc::read_file("common/SCORES.ASC");
        for (int k = 1; k <= 8; ++k) {
          const std::string row = " |      Node " + std::to_string(k - 1) + std::string(36, '.') +
                                  std::to_string(k) + std::string(13, '.') +
                                  "0:" + (k - 1 < 10 ? "0" : "") + std::to_string(k - 1);
          EXPECT_NE(bulletin.find(row), std::string::npos) << what << ", row " << k << bulletin;
        }
      }
      if (testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace game_test
