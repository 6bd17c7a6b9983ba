// The raw modes a wire puts a terminal in: byte-transparent, with the line's character format as
// the BBS left it.
#include "host/wire/descriptor_modes.h"

#include <gtest/gtest.h>
#include <termios.h>

namespace {

// A line in cooked mode, as a BBS leaves one between callers, in the given format.
termios cooked_line(tcflag_t format) {
  termios t{};
  t.c_iflag = BRKINT | ICRNL | IXON | IXOFF | ISTRIP | INPCK | PARMRK;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = format | CREAD | HUPCL;
  t.c_lflag = ICANON | ECHO | ECHOE | ISIG | IEXTEN;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 5;
  cfsetspeed(&t, B2400);
  return t;
}

TEST(DescriptorRawModes, KeepTheCharacterFormatAndTheSpeed) {
  const struct {
    const char* name;
    tcflag_t format;
  } kFormats[] = {
      {"8N1", CS8},
      {"7E1", CS7 | PARENB},
      {"7O1", CS7 | PARENB | PARODD},
      {"8N2", CS8 | CSTOPB},
      {"7E2", CS7 | PARENB | CSTOPB},
      {"5N1", CS5},
  };
  for (const auto& f : kFormats) {
    SCOPED_TRACE(f.name);
    termios t = cooked_line(f.format);
    const tcflag_t found_cflag = t.c_cflag;
    host::descriptor_raw_modes(t);
    EXPECT_EQ(t.c_cflag, found_cflag);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
    // Byte-transparent: no line editing, echo, signals, translation or software flow control,
    // and no parity marks in the caller's bytes.
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(t.c_iflag & (BRKINT | ICRNL | IXON | IXOFF | ISTRIP | PARMRK));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 0);
  }
}

}  // namespace
