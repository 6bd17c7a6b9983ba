// What DOS does for a program cut off before its own end: the images it asked for are written
// back, the files it asked to have removed are removed, but only while they are still its own.
#include "pc/sudden_end.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/dos.h"
#include "support/scratch_folder.h"
#include "support/virtual_pc.h"

namespace {

struct SuddenEnd : ::testing::Test {
  testing_pc::VirtualPc pc;
  testing_pc::ScratchFolder folder;
  void TearDown() override { pc::dos_reset(); }
};

TEST_F(SuddenEnd, TheImageAsItIsThenGoesOverTheOpenFile) {
  testing_pc::write_file("pcboard.sys", "as the BBS wrote it");
  uint16_t handle;
  ASSERT_EQ(pc::dos_open("PCBOARD.SYS", pc::Access::read_write, pc::Share::deny_all, handle),
            pc::kDosOk);
  std::string image = "as the BBS wrote it";
  pc::sudden_end_write_back(handle, image.data(), image.size());
  image.replace(0, 2, "-1");  // a toggle changed after the image was handed over
  pc::sudden_end_carry_out();
  EXPECT_EQ(testing_pc::read_file("pcboard.sys"), "-1 the BBS wrote it");

  // Once closed, the handle is forgotten: the image goes nowhere.
  image.replace(0, 2, " 0");
  pc::sudden_end_write_back(handle, image.data(), image.size());
  pc::dos_close(handle);
  pc::sudden_end_carry_out();
  EXPECT_EQ(testing_pc::read_file("pcboard.sys"), "-1 the BBS wrote it");
}

TEST_F(SuddenEnd, AFileIsRemovedOnlyWhileItIsStillTheOneMarked) {
  struct Case {
    const char* what;
    void (*meanwhile)();
    bool removed;
  } cases[] = {
      {"left as it was", [] {}, true},
      {"deleted through DOS, then another made in its place",
       [] {
         pc::dos_delete("DOORBUSY.FIL");
         testing_pc::write_file("doorbusy.fil", "another node's");
       },
       false},
      {"replaced by another node's",
       [] {
         testing_pc::write_file("other", "another node's");
         std::rename("other", "doorbusy.fil");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_pc::write_file("doorbusy.fil", "");
    pc::sudden_end_remove("DOORBUSY.FIL");  // found without regard to case, as DOS finds it
    c.meanwhile();
    pc::sudden_end_carry_out();
    EXPECT_EQ(!testing_pc::file_exists("doorbusy.fil"), c.removed);
    std::remove("doorbusy.fil");
  }
}

}  // namespace
