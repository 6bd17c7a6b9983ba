// A node's files for every node number a server may have: its folder FOLDER/nodeK, the
// DOOR32.SYS that names K whole, and its record of who holds it.
#include "server/node_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "server/server_config.h"
#include "support/scratch_folder.h"

namespace {

using server::NodeCaller;
using server::ServerConfig;

TEST(NodeFiles, EveryNodeUpTo65535HasItsFolderAndItsNumberWhole) {
  testing_pc::ScratchFolder scratch;
  ServerConfig config;
  std::string error;
  ASSERT_TRUE(server::server_config_parse(
      "[server]\nnodes = 65535\nfolder = \"" + scratch.path() + "\"\n", "s.conf", config, error))
      << error;
  ASSERT_EQ(config.nodes, 65535);
  for (int node : {1, 999, 1000, 9999, 65535}) {
    SCOPED_TRACE(node);
    NodeCaller c;
    c.node = node;
    c.name = "Ada [CD]";
    c.tag = "CD";
    c.board_name = "Charlie Delta";
    c.address = "127.0.0.1";
    c.pid = getpid();
    c.since = 1767225600;
    const std::string folder = scratch.path() + "/node" + std::to_string(node);
    EXPECT_EQ(server::node_folder(config, node), folder);
    ASSERT_TRUE(server::node_prepare(config, c, error)) << error;
    const std::string door32 = testing_pc::read_file(folder + "/DOOR32.SYS");
    EXPECT_EQ(door32, server::door32_sys_text(c, config.minutes));
    // The node is the file's last line.
    const std::string last = "\r\n" + std::to_string(node) + "\r\n";
    EXPECT_EQ(door32.substr(door32.size() - last.size()), last);

    ASSERT_TRUE(server::node_record_write(config, c, error)) << error;
    NodeCaller back;
    ASSERT_TRUE(server::node_record_read(config, node, back));
    EXPECT_EQ(back.node, node);
    EXPECT_EQ(back.name, c.name);
  }
}

}  // namespace
