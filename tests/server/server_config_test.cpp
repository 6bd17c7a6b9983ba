#include "server/server_config.h"

#include <gtest/gtest.h>

namespace {

using server::ServerConfig;

constexpr const char* kFull = R"([server]
rlogin = "0.0.0.0:1513"
telnet = "127.0.0.1:2323"
web = "[::1]:8080"
local_tag = "LAN"
nodes = 4
folder = "/srv/doors"
minutes = 20
code = "bombs"
log = "/var/log/zidivozo/server.log"
per_address = 3
handshakes = 10
proxies = ["10.0.0.1"]

[[board]]
tag = "AB"
name = "Alpha Board"
password = "s3cret"
from = ["203.0.113.7", "2001:db8::/32"]
security = 50
utf8 = true

[[board]]
tag = "CD"
name = "Charlie Delta"
from = ["198.51.100.0/24"]
)";

TEST(ServerConfig, ReadsEveryKey) {
  ServerConfig c;
  std::string error;
  ASSERT_TRUE(server::server_config_parse(kFull, "s.conf", c, error)) << error;
  EXPECT_EQ(c.rlogin.host, "0.0.0.0");
  EXPECT_EQ(c.rlogin.port, "1513");
  EXPECT_EQ(c.telnet.port, "2323");
  EXPECT_EQ(c.web.host, "::1");
  EXPECT_EQ(c.web.port, "8080");
  EXPECT_EQ(c.nodes, 4);
  EXPECT_EQ(c.folder, "/srv/doors");
  EXPECT_EQ(c.minutes, 20);
  EXPECT_EQ(c.code, "bombs");
  EXPECT_EQ(c.per_address, 3);
  EXPECT_EQ(c.handshakes, 10);
  EXPECT_EQ(c.proxies.size(), 1u);
  ASSERT_EQ(c.boards.size(), 2u);
  EXPECT_EQ(c.boards[0].name, "Alpha Board");
  EXPECT_TRUE(c.boards[0].has_password);
  EXPECT_EQ(c.boards[0].password, "s3cret");
  EXPECT_EQ(c.boards[0].from.size(), 2u);
  EXPECT_EQ(c.boards[0].security, 50);
  EXPECT_TRUE(c.boards[0].utf8);
  EXPECT_FALSE(c.boards[1].has_password);
  EXPECT_EQ(server::node_folder(c, 3), "/srv/doors/node3");
}

TEST(ServerConfig, DefaultsWhereKeysAreAbsent) {
  ServerConfig c;
  std::string error;
  ASSERT_TRUE(server::server_config_parse("", "s.conf", c, error)) << error;
  EXPECT_EQ(c.rlogin.host, "::");
  EXPECT_EQ(c.rlogin.port, "513");
  EXPECT_TRUE(c.telnet.text.empty());
  EXPECT_TRUE(c.web.text.empty());
  EXPECT_EQ(c.nodes, 16);
  EXPECT_EQ(c.minutes, 30);
  EXPECT_EQ(c.code, "zidivozo");
  EXPECT_EQ(c.local_tag, "LAN");
  EXPECT_EQ(c.per_address, 8);
  EXPECT_EQ(c.handshakes, 64);
}

// Each refusal names the line of the offending key and why.
TEST(ServerConfig, RefusesBadKeysAndValuesWithTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"[server]\nnodes = 0\n", "s.conf:2: nodes must be a whole number from 1 to 65535"},
      {"[server]\nnodes = 65536\n", "s.conf:2: nodes must be a whole number from 1 to 65535"},
      {"[server]\nnodes = \"4\"\n", "s.conf:2: nodes must be a whole number"},
      {"[server]\n\nspeed = 4\n", "s.conf:3: [server] has no key speed"},
      {"[server]\nrlogin = \"nowhere\"\n", "s.conf:2: rlogin \"nowhere\" is not an address:port"},
      {"[server]\nrlogin = \"1.2.3.4:513,telnet\"\n", "s.conf:2: rlogin"},
      {"[server]\nweb = \"http://x/\"\n", "s.conf:2: web"},
      {"[server]\nfolder = \"doors\"\n", "s.conf:2: folder must be an absolute path"},
      {"[server]\nnodes = 3\nnodes = 4\n", "s.conf:3: "},  // the parser's own refusal
      {"[[board]]\ntag = \"A B\"\nname = \"x\"\nfrom = [\"1.2.3.4\"]\n", "s.conf:2: tag must be"},
      {"[[board]]\ntag = \"AB\"\nname = \"x\"\n", "s.conf:1: board AB needs the addresses"},
      {"[[board]]\ntag = \"AB\"\nname = \"x\"\nfrom = [\"1.2.3.4/33\"]\n", "s.conf:4: from: "},
      {"[[board]]\ntag = \"AB\"\nname = \"x\\r\\n\"\nfrom = [\"1.2.3.4\"]\n",
       "s.conf:3: name must"},
      {"[[board]]\ntag = \"AB\"\nname = \"x\"\nfrom = [\"1.2.3.4\"]\ncolour = 1\n",
       "s.conf:5: [[board]] has no key colour"},
      {"[[board]]\ntag = \"AB\"\nname = \"x\"\nfrom = [\"1.2.3.4\"]\n"
       "[[board]]\ntag = \"ab\"\nname = \"y\"\nfrom = [\"1.2.3.5\"]\n",
       "s.conf:5: a second board with the tag ab"},
      {"[[board]]\ntag = \"LAN\"\nname = \"x\"\nfrom = [\"1.2.3.4\"]\n",
       "local_tag LAN is also a board's tag"},
      {"[sever]\n", "s.conf:1: no section sever"},
      {"[server]\norigins = [\"bbs.example\"]\n", "s.conf:2: origins: not an origin"},
      {"[server]\norigins = [\"https://bbs.example/door\"]\n", "s.conf:2: origins: not an origin"},
  };
  for (const Case& k : cases) {
    ServerConfig c;
    std::string error;
    EXPECT_FALSE(server::server_config_parse(k.text, "s.conf", c, error)) << k.text;
    EXPECT_NE(error.find(k.error), std::string::npos) << k.text << "\n  gave: " << error;
  }
}

// A file's faults are all named, a line each, in the order they stand.
TEST(ServerConfig, NamesEveryFaultOfAFile) {
  ServerConfig c;
  std::string error;
  EXPECT_FALSE(server::server_config_parse(
      "[server]\nnodes = 0\nspeed = 4\n\n[[board]]\ntag = \"AB\"\nname = \"x\"\n", "s.conf", c,
      error));
  EXPECT_EQ(error,
            "s.conf:2: nodes must be a whole number from 1 to 65535\n"
            "s.conf:3: [server] has no key speed\n"
            "s.conf:5: board AB needs the addresses it calls from (from = [\"203.0.113.7\"])");
}

TEST(ServerConfig, AMissingFileIsRefusedWithTheReason) {
  ServerConfig c;
  std::string error;
  EXPECT_FALSE(server::server_config_read("/nonexistent/s.conf", c, error));
  EXPECT_EQ(error, "/nonexistent/s.conf: cannot be read: No such file or directory");
}

}  // namespace

namespace {

// The sample a sysop copies reads as it stands.
TEST(ServerConfig, TheSampleReads) {
  ServerConfig c;
  std::string error;
  ASSERT_TRUE(server::server_config_read(ZIDIVOZO_SOURCE_DIR "/examples/server.conf", c, error))
      << error;
  EXPECT_EQ(c.rlogin.text, "[::]:513");
  ASSERT_EQ(c.boards.size(), 1u);
  EXPECT_EQ(c.boards[0].tag, "AB");
}

}  // namespace
