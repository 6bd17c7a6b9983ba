#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "support/scratch_folder.h"
#include "support/virtual_pc.h"

namespace {

namespace fs = std::filesystem;
using pc::Access;
using pc::Seek;
using pc::Share;

struct DosFiles : ::testing::Test {
  // The member shares its name with the namespace: before :: a lookup passes over data members, so
  // pc::dos_open still means the namespace.
  testing_pc::VirtualPc pc;
  std::string dir;

  void SetUp() override {
    // mkdtemp writes the name it chose over the six X's, so it needs a string it may change; dir
    // is taken from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "dosfiles-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // Tests may end with handles open, as AccessModesAndHandles does; they are closed here before
    // their files and the folder go.
    pc::dos_reset();
    fs::remove_all(dir);
  }

  std::string at(const std::string& name) const { return dir + "/" + name; }
  // Makes missing parent folders first. The stream is a temporary that closes at the end of its
  // statement, so the bytes are in the file before the next DOS call.
  void make(const std::string& name, const std::string& content) const {
    fs::create_directories(fs::path(at(name)).parent_path());
    std::ofstream(at(name), std::ios::binary) << content;
  }
  std::string contents(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // A refused open is recorded as a failure but the test goes on, since a function that returns a
  // value cannot use ASSERT.
  static uint16_t open(const std::string& path, Access access = Access::read,
                       Share share = Share::deny_none) {
    uint16_t h = 0;
    EXPECT_EQ(pc::dos_open(path.c_str(), access, share, h), pc::kDosOk) << path;
    return h;
  }
  static int try_open(const std::string& path, Share share, Access access = Access::read) {
    uint16_t h = 0;
    return pc::dos_open(path.c_str(), access, share, h);
  }
  // The buffer is cut to the count DOS reports, so a read that meets the end of the file gives a
  // shorter string and not one padded with NULs.
  static std::string read(uint16_t h, uint16_t count) {
    std::string buf(count, '\0');
    uint16_t got = 0;
    EXPECT_EQ(pc::dos_read(h, buf.data(), count, got), pc::kDosOk);
    buf.resize(got);
    return buf;
  }
  // The count is 16 bits wide: a text of 65,536 bytes or more would be cut, 70,000 to 4,464, and
  // the last check would then fail.
  static void write(uint16_t h, const std::string& text) {
    uint16_t written = 0;
    EXPECT_EQ(pc::dos_write(h, text.data(), static_cast<uint16_t>(text.size()), written),
              pc::kDosOk);
    EXPECT_EQ(written, text.size());
  }
};

TEST_F(DosFiles, CreateWriteSeekRead) {
  uint16_t h = 0;
  ASSERT_EQ(pc::dos_create(at("SCORE.DAT").c_str(), h), pc::kDosOk);
  EXPECT_GE(h, 5);
  write(h, "0123456789");
  int32_t pos = -1;
  EXPECT_EQ(pc::dos_seek(h, 2, Seek::start, pos), pc::kDosOk);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(read(h, 3), "234");
  EXPECT_EQ(pc::dos_seek(h, -2, Seek::end, pos), pc::kDosOk);
  EXPECT_EQ(pos, 8);
  EXPECT_EQ(read(h, 100), "89");  // short at the end
  // The short read left the position at 10, and 10 - 4 = 6; the two bytes written there move it on
  // to 8.
  EXPECT_EQ(pc::dos_seek(h, -4, Seek::current, pos), pc::kDosOk);
  EXPECT_EQ(pos, 6);
  write(h, "xy");
  // a seek before the start is refused and the position stays
  EXPECT_EQ(pc::dos_seek(h, -20, Seek::end, pos), pc::kDosSeekError);
  // pos still holds the 6 of the last seek that worked, as a refused one leaves it alone; the file
  // position itself is 8, which the next read shows.
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(read(h, 1), "8");
  EXPECT_EQ(pc::dos_close(h), pc::kDosOk);
  EXPECT_EQ(contents("SCORE.DAT"), "012345xy89");
  EXPECT_EQ(pc::dos_close(h), pc::kDosInvalidHandle);

  ASSERT_EQ(pc::dos_create(at("SCORE.DAT").c_str(), h), pc::kDosOk);  // emptied
  EXPECT_EQ(read(h, 10), "");
}

TEST_F(DosFiles, ZeroByteWriteCutsTheFileAtThePosition) {
  make("pcboard.sys", "abcdefgh");
  uint16_t h = open(at("pcboard.sys"), Access::read_write, Share::deny_all);
  int32_t pos;
  pc::dos_seek(h, 3, Seek::start, pos);
  uint16_t written = 99;
  // In DOS a write of no bytes sets the file's length to the current position, here 3; there is no
  // data to fetch, so the pointer may be null.
  EXPECT_EQ(pc::dos_write(h, nullptr, 0, written), pc::kDosOk);
  EXPECT_EQ(written, 0);
  pc::dos_close(h);
  EXPECT_EQ(contents("pcboard.sys"), "abc");
}

TEST_F(DosFiles, NamesMatchWithoutRegardToCaseAndTakeBackslashes) {
  make("Node1/Door.Sys", "caller");
  uint16_t h = open(dir + "\\NODE1\\DOOR.SYS");
  EXPECT_EQ(read(h, 6), "caller");
  pc::dos_close(h);
  pc::dos_close(open(dir + "/node1/door.sys"));

  uint16_t h2;
  EXPECT_EQ(pc::dos_open((dir + "\\NODE1\\NONE.SYS").c_str(), Access::read, Share::deny_none, h2),
            pc::kDosFileNotFound);
  EXPECT_EQ(pc::dos_open((dir + "\\NODE2\\DOOR.SYS").c_str(), Access::read, Share::deny_none, h2),
            pc::kDosPathNotFound);
  EXPECT_EQ(pc::dos_open((dir + "\\NODE1").c_str(), Access::read, Share::deny_none, h2),
            pc::kDosAccessDenied);  // a folder

  // Creating under another case writes the file that is there, not a second one.
  ASSERT_EQ(pc::dos_create((dir + "\\NODE1\\DOOR.SYS").c_str(), h2), pc::kDosOk);
  write(h2, "new");
  pc::dos_close(h2);
  EXPECT_EQ(contents("Node1/Door.Sys"), "new");
  // One entry in the folder means that no DOOR.SYS was made beside Door.Sys.
  EXPECT_EQ(std::distance(fs::directory_iterator(at("Node1")), fs::directory_iterator()), 1);
}

TEST_F(DosFiles, DenyAllKeepsASecondOpenerOutInThisProgram) {
  make("PCBOARD.SYS", "image");
  std::string path = at("PCBOARD.SYS");
  uint16_t h = open(path, Access::read_write, Share::deny_all);
  EXPECT_EQ(try_open(path, Share::deny_none), pc::kDosSharingViolation);
  EXPECT_EQ(try_open(path, Share::deny_all), pc::kDosSharingViolation);
  uint16_t h2;
  EXPECT_EQ(pc::dos_create(path.c_str(), h2), pc::kDosSharingViolation);
  EXPECT_EQ(contents("PCBOARD.SYS"), "image");  // the refused create emptied nothing
  pc::dos_close(h);

  // deny_none lets deny_none in and keeps deny_all out
  uint16_t a = open(path);
  uint16_t b = open(path);
  EXPECT_EQ(try_open(path, Share::deny_all), pc::kDosSharingViolation);
  pc::dos_close(a);
  pc::dos_close(b);
  pc::dos_close(open(path, Access::read, Share::deny_all));
}

// Tries the open in a child process, which has none of this program's handles.
int open_in_child(const std::string& path, Share share) {
  pid_t pid = fork();
  if (pid == 0) {
    pc::dos_reset();  // closes the inherited handles; the parent's locks stay
    uint16_t h;
    // _exit ends the child without running exit handlers or flushing output buffers copied from
    // the parent, whose text could otherwise appear twice.
    _exit(pc::dos_open(path.c_str(), Access::read, share, h));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DosFiles, DenyAllKeepsAnotherProgramOut) {
  make("PCBOARD.SYS", "image");
  std::string path = at("PCBOARD.SYS");
  uint16_t h = open(path, Access::read_write, Share::deny_all);
  EXPECT_EQ(open_in_child(path, Share::deny_none), pc::kDosSharingViolation);
  pc::dos_close(h);
  EXPECT_EQ(open_in_child(path, Share::deny_none), pc::kDosOk);

  h = open(path);  // deny_none here keeps another's deny_all out
  EXPECT_EQ(open_in_child(path, Share::deny_all), pc::kDosSharingViolation);
  EXPECT_EQ(open_in_child(path, Share::deny_none), pc::kDosOk);
  pc::dos_close(h);
}

// A record lock keeps every other handle out, this program's own included, until its handle is
// closed or its program is gone, however it ended; a lock on a file deleted since it was opened
// guards nothing and says so.
TEST_F(DosFiles, ARecordLockLastsWhileItsHandleAndProgramLive) {
  make("doorbusy.fil", "");
  const std::string path = at("doorbusy.fil");
  uint16_t mine = open(path, Access::read_write);
  uint16_t other = open(path, Access::read_write);
  EXPECT_EQ(pc::dos_lock(mine, 100, 1), pc::kDosOk);
  EXPECT_EQ(pc::dos_lock(other, 100, 1), pc::kDosLockViolation);
  EXPECT_EQ(pc::dos_lock(other, 101, 1), pc::kDosOk) << "only the region is locked";
  pc::dos_close(mine);
  EXPECT_EQ(pc::dos_lock(other, 100, 1), pc::kDosOk);
  pc::dos_close(other);

  // A program killed outright while it holds a lock leaves none.
  int ready[2];
  // The pipe tells the parent when the child has tried its lock; without it the parent might ask
  // for byte 100 first and get it.
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    uint16_t h = open(path, Access::read_write);
    char ok = pc::dos_lock(h, 100, 1) == pc::kDosOk ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    // Keeps the lock held until the parent kills the process, so that no close or normal end
    // releases it.
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  mine = open(path, Access::read_write);
  EXPECT_EQ(pc::dos_lock(mine, 100, 1), pc::kDosLockViolation) << "the other program holds it";
  kill(pid, SIGKILL);
  // kill only sends the signal. Once waitpid returns the process is gone and the host has released
  // its lock, so the next try cannot come too early.
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(pc::dos_lock(mine, 100, 1), pc::kDosOk);
  close(ready[0]);
  close(ready[1]);

  other = open(path, Access::read_write);
  ASSERT_EQ(pc::dos_delete(path.c_str()), pc::kDosOk);
  // mine still holds byte 100, so it is closed first; otherwise the last call could be refused for
  // the lock and not for the deleted file.
  pc::dos_close(mine);
  EXPECT_EQ(pc::dos_lock(other, 100, 1), pc::kDosFileNotFound);
}

// A file updated whole under a lock: readers share it, an update waits for them (and they for
// it), on the PC's clock and for ten seconds at most.
TEST_F(DosFiles, LockedOpenWaitsForTheOtherHoldersUpToTenSeconds) {
  make("score.scr", "old");
  const std::string path = at("score.scr");
  uint16_t reader = 0, second_reader = 0, update = 0;
  ASSERT_EQ(pc::dos_open_locked(path.c_str(), Access::read, reader), pc::kDosOk);
  ASSERT_EQ(pc::dos_open_locked(path.c_str(), Access::read, second_reader), pc::kDosOk);
  EXPECT_EQ(pc::now_us(), 0) << "readers do not wait for each other";
  pc::dos_close(second_reader);
  pc.wiring.at(3 * testing_pc::kSecond, [&] { pc::dos_close(reader); });
  ASSERT_EQ(pc::dos_open_locked(path.c_str(), Access::read_write, update), pc::kDosOk);
  EXPECT_GE(pc::now_us(), 3 * testing_pc::kSecond);
  EXPECT_LT(pc::now_us(), 3 * testing_pc::kSecond + 100'000) << "taken soon after it was let go";

  // A holder that never lets go: the wait gives up at ten seconds.
  const int64_t start = pc::now_us();
  EXPECT_EQ(pc::dos_open_locked(path.c_str(), Access::read, reader), pc::kDosLockViolation);
  EXPECT_GE(pc::now_us() - start, 10 * testing_pc::kSecond);
  EXPECT_LT(pc::now_us() - start, 11 * testing_pc::kSecond);
  EXPECT_STREQ(pc::dos_last_error_text(), "still locked by another program after 10 seconds");
  pc::dos_close(update);
}

// The name is what is locked: a file put in the place of the one a waiter opened is opened
// anew, so the waiter reads what the update wrote, and a missing one is made where a link leads.
TEST_F(DosFiles, LockedOpenHoldsTheFileTheNameLeadsTo) {
  const std::string path = at("score.scr");
  uint16_t update = 0, reader = 0;
  EXPECT_EQ(pc::dos_open_locked(path.c_str(), Access::read, reader), pc::kDosFileNotFound);
  ASSERT_EQ(symlink("common/table", path.c_str()), 0);
  fs::create_directories(at("common"));
  ASSERT_EQ(pc::dos_open_locked(path.c_str(), Access::read_write, update), pc::kDosOk);
  EXPECT_EQ(contents("common/table"), "") << "made where the link leads";
  pc.wiring.at(testing_pc::kSecond, [&] {
    ASSERT_EQ(pc::dos_replace_file(path.c_str(), "new", 3), pc::kDosOk);
    pc::dos_close(update);
  });
  ASSERT_EQ(pc::dos_open_locked(path.c_str(), Access::read, reader), pc::kDosOk);
  char bytes[8] = {};
  uint16_t got = 0;
  ASSERT_EQ(pc::dos_read(reader, bytes, sizeof bytes, got), pc::kDosOk);
  EXPECT_EQ(std::string(bytes, got), "new");
  pc::dos_close(reader);
  EXPECT_TRUE(fs::is_symlink(path));
}

TEST_F(DosFiles, ProgramEndClosesItsFiles) {
  make("PCBOARD.SYS", "image");
  // The lambda below captures nothing, and statics are within its reach without a capture. path is
  // assigned on a line of its own because a static's initializer runs once, while a repeated test
  // gets a new folder.
  static std::string path;
  path = at("PCBOARD.SYS");
  static uint16_t h;
  pc::dos_run(
      [](int, char**) {
        h = open(path, Access::read_write, Share::deny_all);
        return 0;
      },
      0, nullptr);
  EXPECT_EQ(pc::dos_close(h), pc::kDosInvalidHandle);
  EXPECT_EQ(open_in_child(path, Share::deny_all), pc::kDosOk);
}

TEST_F(DosFiles, CreateNewRefusesAnExistingFile) {
  make("doorbusy.fil", "");
  uint16_t h;
  EXPECT_EQ(pc::dos_create_new(at("DOORBUSY.FIL").c_str(), h), pc::kDosFileExists);
  ASSERT_EQ(pc::dos_create_new(at("other.fil").c_str(), h), pc::kDosOk);
  write(h, "x");
  pc::dos_close(h);
  EXPECT_EQ(contents("other.fil"), "x");
}

TEST_F(DosFiles, AccessModesAndHandles) {
  make("a.txt", "text");
  uint16_t r = open(at("a.txt"), Access::read);
  uint16_t w = open(at("a.txt"), Access::write);
  uint16_t n;
  char buf[4];
  EXPECT_EQ(pc::dos_write(r, "x", 1, n), pc::kDosAccessDenied);
  EXPECT_EQ(pc::dos_read(w, buf, 4, n), pc::kDosAccessDenied);
  for (uint16_t bad : {0, 3, 4, 19, 200})
    EXPECT_EQ(pc::dos_read(bad, buf, 4, n), pc::kDosInvalidHandle) << bad;
  int32_t pos;
  EXPECT_EQ(pc::dos_seek(200, 0, Seek::start, pos), pc::kDosInvalidHandle);

  // 15 handles for files: 5 to 19
  int opened = 2;
  uint16_t h;
  while (pc::dos_open(at("a.txt").c_str(), Access::read, Share::deny_none, h) == pc::kDosOk) {
    EXPECT_LE(h, 19);
    ++opened;
  }
  EXPECT_EQ(opened, 15);
  EXPECT_EQ(pc::dos_open(at("a.txt").c_str(), Access::read, Share::deny_none, h),
            pc::kDosTooManyFiles);
  pc::dos_close(r);
  EXPECT_EQ(pc::dos_open(at("a.txt").c_str(), Access::read, Share::deny_none, h), pc::kDosOk);
  EXPECT_EQ(h, r);  // the lowest free handle again
}

// A file written whole beside its target by a program killed before it put it in place is
// removed by the next program that writes beside that target, once it is a minute old and its
// program gone; nothing else beside the target is touched.
TEST_F(DosFiles, ALeftoverOfAProgramGoneIsRemovedByTheNextWriteBeside) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  const std::string gone = std::to_string(child), alive = std::to_string(getppid());
  struct Leftover {
    std::string name;
    bool old;
    bool removed;
  } leftovers[] = {
      {"doorbusy.fil." + gone + ".0.new", true, true},
      {"doorbusy.fil." + gone + ".1.new", false, false},  // a minute has not passed
      {"doorbusy.fil." + alive + ".0.new", true, false},  // its program runs
      {"doorbusy.fil." + gone + ".new", true, false},     // not a name this program makes
      {"roravoro.scr." + gone + ".0.new", true, false},   // beside another file
  };
  for (const Leftover& l : leftovers) {
    make(l.name, "half a record");
    if (l.old) {
      const fs::file_time_type two_minutes_ago =
          fs::last_write_time(at(l.name)) - std::chrono::minutes(2);
      fs::last_write_time(at(l.name), two_minutes_ago);
    }
  }
  uint16_t h = 0;
  ASSERT_EQ(pc::dos_create_beside(at("doorbusy.fil").c_str(), h), pc::kDosOk);
  write(h, "record");
  ASSERT_EQ(pc::dos_put_in_place(h, at("doorbusy.fil").c_str(), false), pc::kDosOk);
  pc::dos_close(h);
  for (const Leftover& l : leftovers) EXPECT_EQ(fs::exists(at(l.name)), !l.removed) << l.name;
  EXPECT_EQ(contents("doorbusy.fil"), "record");
}

TEST_F(DosFiles, DeleteAndRename) {
  make("Busy.Fil", "");
  EXPECT_EQ(pc::dos_delete(at("BUSY.FIL").c_str()), pc::kDosOk);
  EXPECT_FALSE(fs::exists(at("Busy.Fil")));
  EXPECT_EQ(pc::dos_delete(at("BUSY.FIL").c_str()), pc::kDosFileNotFound);
  EXPECT_EQ(pc::dos_delete(at("NO\\BUSY.FIL").c_str()), pc::kDosPathNotFound);

  // The new name is in use already: its file is replaced and keeps its own spelling, Score.Scr,
  // though the call wrote it in capitals.
  make("score.new", "new");
  make("Score.Scr", "old");
  EXPECT_EQ(pc::dos_rename(at("SCORE.NEW").c_str(), at("SCORE.SCR").c_str()), pc::kDosOk);
  EXPECT_EQ(contents("Score.Scr"), "new");
  EXPECT_FALSE(fs::exists(at("score.new")));
  EXPECT_EQ(pc::dos_rename(at("SCORE.NEW").c_str(), at("x").c_str()), pc::kDosFileNotFound);
}

// DOS knows files and folders only: anything else of the name fails at once as a file that
// cannot be opened, whoever might write into it or whatever device stands behind it.
TEST_F(DosFiles, OnlyFilesOpen) {
  ASSERT_EQ(mkfifo(at("fifo.cfg").c_str(), 0666), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock_path = at("socket.sys");
  // A socket address has a fixed, short space for its path. Being strictly shorter also leaves a
  // zero byte of addr after the copied path.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  sock_path.copy(addr.sun_path, sock_path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  fs::create_directory(at("folder.fil"));
  testing_pc::FifoWatch watch(at("fifo.cfg"));
  // The host itself would open /dev/null in any mode, and opening a FIFO for reading could wait
  // for a writer, so the refusal has to come from the kind of file and not from a failed open.
  for (const std::string& path :
       {at("fifo.cfg"), sock_path, std::string("/dev/null"), at("folder.fil")}) {
    for (Access access : {Access::read, Access::write, Access::read_write})
      EXPECT_EQ(try_open(path, Share::deny_none, access), pc::kDosAccessDenied) << path;
    uint16_t h;
    EXPECT_EQ(pc::dos_create(path.c_str(), h), pc::kDosAccessDenied) << path;
  }
  EXPECT_FALSE(watch.fired());
  close(sock);
}

// A file without its owner's write permission is read-only to every program, the superuser's
// too: it opens for reading only and is neither emptied nor replaced.
TEST_F(DosFiles, ReadOnlyFileIsReadOnlyToEveryProgram) {
  make("score.scr", "kept");
  ASSERT_EQ(chmod(at("score.scr").c_str(), 0444), 0);
  pc::dos_close(open(at("score.scr")));
  EXPECT_EQ(try_open(at("score.scr"), Share::deny_none, Access::write), pc::kDosAccessDenied);
  EXPECT_EQ(try_open(at("score.scr"), Share::deny_none, Access::read_write), pc::kDosAccessDenied);
  uint16_t h;
  EXPECT_EQ(pc::dos_create(at("score.scr").c_str(), h), pc::kDosAccessDenied);
  // On the host a file can be replaced by renaming another over it, which asks for write
  // permission on the folder and not on the file; the file's own mode has to count as well.
  EXPECT_EQ(pc::dos_replace_file(at("score.scr").c_str(), "new", 3), pc::kDosAccessDenied);
  EXPECT_EQ(contents("score.scr"), "kept");
  EXPECT_EQ(pc::dos_create_new(at("score.scr").c_str(), h), pc::kDosFileExists);
}

TEST_F(DosFiles, Attributes) {
  make("file.fil", "");
  make("ro.fil", "");
  ASSERT_EQ(chmod(at("ro.fil").c_str(), 0444), 0);
  fs::create_directory(at("folder"));
  ASSERT_EQ(symlink("gone", at("dangling").c_str()), 0);
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0666), 0);
  struct Case {
    std::string name;
    int rc;
    uint8_t attributes;
  };
  const Case cases[] = {{"FILE.FIL", pc::kDosOk, 0},
                        {"ro.fil", pc::kDosOk, pc::kDosReadOnly},
                        {"folder", pc::kDosOk, pc::kDosDirectory},
                        {"dangling", pc::kDosOk, pc::kDosLink},
                        {"none", pc::kDosFileNotFound, 0xFF},
                        {"fifo", pc::kDosAccessDenied, 0xFF}};
  for (const Case& c : cases) {
    uint8_t attributes = 0xFF;
    EXPECT_EQ(pc::dos_get_attributes(at(c.name).c_str(), attributes), c.rc) << c.name;
    EXPECT_EQ(attributes, c.attributes) << c.name;
  }
}

}  // namespace

// DOS's codes lump causes together; the sysop is told the host's own reason.
TEST_F(DosFiles, FailedOpenKeepsTheHostsReason) {
  make("folder/a.txt", "x");
  make("plain", "x");
  struct Case {
    std::string path;
    Share share;
    const char* reason;
  } cases[] = {
      {at("none.cfg"), Share::deny_none, "No such file or directory"},
      {at("nofolder\\game.cfg"), Share::deny_none, "No such file or directory"},
      {at("plain\\game.cfg"), Share::deny_none, "Not a directory"},
      {at("folder"), Share::deny_none, "Is a directory"},
  };
  for (const Case& c : cases) {
    // The text belongs to the latest failure, so it is read right after each open.
    EXPECT_NE(try_open(c.path, c.share), pc::kDosOk) << c.path;
    EXPECT_STREQ(pc::dos_last_error_text(), c.reason) << c.path;
  }
  uint16_t h = open(at("folder/a.txt"), Access::read, Share::deny_all);
  EXPECT_EQ(try_open(at("folder/a.txt"), Share::deny_none), pc::kDosSharingViolation);
  EXPECT_STREQ(pc::dos_last_error_text(), "in use by the door already");
  pc::dos_close(h);
}
