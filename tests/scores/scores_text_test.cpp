#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "game/score_table.h"
#include "scores/scores_command.h"
#include "support/score_file.h"
#include "text/utf8_codec.h"

namespace {

using testing_pc::score_file_row;

// Names that look like codes of the boards, a letter of code page 437's upper half, a name of
// the 25 characters a caller's name may have, empty rows, and a time that covers the ':'.
ScoreTable fixture_table() {
  std::string file;
  file += score_file_row("Pipe|12 Man", 0, 45, 1);
  file += score_file_row("NONE", 0, 0, 0);
  file += score_file_row("Eve @X1F Codes", 12, 30, 3);
  file += score_file_row("NONE", 0, 0, 0);
  file += score_file_row(
      "Ren\x82"
      "e",
      1, 5, 5);
  file += score_file_row("NONE", 0, 0, 0);
  file += score_file_row("Slow \"Poke\"", 123, 4, 7);
  file += score_file_row("Maximilian Longname-Smith", 9, 59, 8);
  ScoreTable table;
  score_table_from_bytes(table, reinterpret_cast<const uint8_t*>(file.data()), file.size());
  return table;
}

// The expected texts as written here: "^[" is ESC and "^C" Ctrl-C; the box characters and the
// one accented letter stand for their code page 437 bytes (cp437) or stay UTF-8.
std::string bytes_of(std::string_view text, bool cp437) {
  struct Glyph {
    std::string_view utf8;
    char cp437;
  };
  static const Glyph kGlyphs[] = {
      {"┌", '\xDA'}, {"┐", '\xBF'}, {"└", '\xC0'}, {"┘", '\xD9'}, {"├", '\xC3'},
      {"┤", '\xB4'}, {"─", '\xC4'}, {"│", '\xB3'}, {"é", '\x82'},
  };
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, 2) == "^[" || text.substr(i, 2) == "^C") {
      out += text[i + 1] == '[' ? '\x1B' : '\x03';
      i += 2;
      continue;
    }
    bool glyph = false;
    for (const Glyph& g : kGlyphs) {
      if (cp437 && text.substr(i, g.utf8.size()) == g.utf8) {
        out += g.cp437;
        i += g.utf8.size();
        glyph = true;
        break;
      }
    }
    if (!glyph) out += text[i++];
  }
  return out;
}

constexpr std::string_view kAnsi =
    "^[[0;37m                    ┌──────────────────────────────────────┐\r\n"
    "  ┌─────────────────┤^[[0;31;47m F A S T E S T    F R A G M A T O R S "
    "^[[0m^[[0;37m├─────────────────┐\r\n"
    "^[[1;31m ┌^[[0;37m┤                 └──────────────────────────────────────┘                 "
    "├^[[1;31m┐\r\n"
    " ├^[[0;37m┤     "
    "^[[1;37mPLAYER^[[0;37m..................................^[[1;31mBOMBS^[[0;37m.....^[[1;"
    "37mMINUTES:SECONDS^[[0;37m    ├^[[1;31m┤\r\n"
    "^[[0;37m │└──────────────────────────────────────────────────────────────────────────┘│\r\n"
    " │      ^[[1;37mPipe 12 "
    "Man^[[0;37m...............................^[[1;31m1^[[0;37m.............^[[1;37m0^[[0;37m:^[["
    "1;37m45^[[0;37m          │\r\n"
    " │      "
    "^[[1;37mNONE^[[0;37m......................................^[[1;31m2^[[0;37m..............:    "
    "        │\r\n"
    " │      ^[[1;37mEve  X1F "
    "Codes^[[0;37m............................^[[1;31m3^[[0;37m............^[[1;37m12^[[0;37m:^[[1;"
    "37m30^[[0;37m          │\r\n"
    " │      "
    "^[[1;37mNONE^[[0;37m......................................^[[1;31m4^[[0;37m..............:    "
    "        │\r\n"
    " │      "
    "^[[1;37mRenée^[[0;37m.....................................^[[1;31m5^[[0;37m.............^[[1;"
    "37m1^[[0;37m:^[[1;37m05^[[0;37m          │\r\n"
    " │      "
    "^[[1;37mNONE^[[0;37m......................................^[[1;31m6^[[0;37m..............:    "
    "        │\r\n"
    " │      ^[[1;37mSlow "
    "\"Poke\"^[[0;37m...............................^[[1;31m7^[[0;37m............^[[1;37m12304^[[0;"
    "37m          │\r\n"
    " │      ^[[1;37mMaximilian "
    "Longname-Smith^[[0;37m.................^[[1;31m8^[[0;37m.............^[[1;37m9^[[0;37m:^[[1;"
    "37m59^[[0;37m          │\r\n"
    " │┌──────────────────────────────────────────────────────────────────────────┐│\r\n"
    "^[[1;31m ├^[[0;37m┤                                                                          "
    "├^[[1;31m┤\r\n"
    " └^[[0;37m┤                 ┌──────────────────────────────────────┐                 "
    "├^[[1;31m┘\r\n"
    "^[[0;37m  └─────────────────┤^[[0;31;47m F A S T E S T    F R A G M A T O R S "
    "^[[0m^[[0;37m├─────────────────┘\r\n"
    "                    └──────────────────────────────────────┘\r\n"
    "^[[0m";

constexpr std::string_view kPlain =
    "                    +--------------------------------------+\r\n"
    "  +-----------------+ F A S T E S T    F R A G M A T O R S +-----------------+\r\n"
    " ++                 +--------------------------------------+                 ++\r\n"
    " ++     PLAYER..................................BOMBS.....MINUTES:SECONDS    ++\r\n"
    " |+--------------------------------------------------------------------------+|\r\n"
    " |      Pipe 12 Man...............................1.............0:45          |\r\n"
    " |      NONE......................................2..............:            |\r\n"
    " |      Eve  X1F Codes............................3............12:30          |\r\n"
    " |      NONE......................................4..............:            |\r\n"
    " |      Renée.....................................5.............1:05          |\r\n"
    " |      NONE......................................6..............:            |\r\n"
    " |      Slow \"Poke\"...............................7............12304          |\r\n"
    " |      Maximilian Longname-Smith.................8.............9:59          |\r\n"
    " |+--------------------------------------------------------------------------+|\r\n"
    " ++                                                                          ++\r\n"
    " ++                 +--------------------------------------+                 ++\r\n"
    "  +-----------------+ F A S T E S T    F R A G M A T O R S +-----------------+\r\n"
    "                    +--------------------------------------+\r\n";

constexpr std::string_view kPcboard =
    "@X07                    ┌──────────────────────────────────────┐\r\n"
    "  ┌─────────────────┤@X74 F A S T E S T    F R A G M A T O R S @X07├─────────────────┐\r\n"
    "@X0C ┌@X07┤                 └──────────────────────────────────────┘                 "
    "├@X0C┐\r\n"
    " ├@X07┤     "
    "@X0FPLAYER@X07..................................@X0CBOMBS@X07.....@X0FMINUTES:SECONDS@X07    "
    "├@X0C┤\r\n"
    "@X07 │└──────────────────────────────────────────────────────────────────────────┘│\r\n"
    " │      @X0FPipe 12 "
    "Man@X07...............................@X0C1@X07.............@X0F0@X07:@X0F45@X07          "
    "│\r\n"
    " │      @X0FNONE@X07......................................@X0C2@X07..............:            "
    "│\r\n"
    " │      @X0FEve  X1F "
    "Codes@X07............................@X0C3@X07............@X0F12@X07:@X0F30@X07          │\r\n"
    " │      @X0FNONE@X07......................................@X0C4@X07..............:            "
    "│\r\n"
    " │      "
    "@X0FRenée@X07.....................................@X0C5@X07.............@X0F1@X07:@X0F05@X07  "
    "        │\r\n"
    " │      @X0FNONE@X07......................................@X0C6@X07..............:            "
    "│\r\n"
    " │      @X0FSlow "
    "\"Poke\"@X07...............................@X0C7@X07............@X0F12304@X07          │\r\n"
    " │      @X0FMaximilian "
    "Longname-Smith@X07.................@X0C8@X07.............@X0F9@X07:@X0F59@X07          │\r\n"
    " │┌──────────────────────────────────────────────────────────────────────────┐│\r\n"
    "@X0C ├@X07┤                                                                          "
    "├@X0C┤\r\n"
    " └@X07┤                 ┌──────────────────────────────────────┐                 ├@X0C┘\r\n"
    "@X07  └─────────────────┤@X74 F A S T E S T    F R A G M A T O R S @X07├─────────────────┘\r\n"
    "                    └──────────────────────────────────────┘\r\n";

constexpr std::string_view kWwiv =
    "^C0                    ┌──────────────────────────────────────┐\r\n"
    "  ┌─────────────────┤^C4 F A S T E S T    F R A G M A T O R S ^C0├─────────────────┐\r\n"
    "^C2 ┌^C0┤                 └──────────────────────────────────────┘                 ├^C2┐\r\n"
    " ├^C0┤     "
    "^C1PLAYER^C0..................................^C2BOMBS^C0.....^C1MINUTES:SECONDS^C0    "
    "├^C2┤\r\n"
    "^C0 │└──────────────────────────────────────────────────────────────────────────┘│\r\n"
    " │      ^C1Pipe 12 Man^C0...............................^C21^C0.............^C10^C0:^C145^C0  "
    "        │\r\n"
    " │      ^C1NONE^C0......................................^C22^C0..............:            "
    "│\r\n"
    " │      ^C1Eve  X1F Codes^C0............................^C23^C0............^C112^C0:^C130^C0  "
    "        │\r\n"
    " │      ^C1NONE^C0......................................^C24^C0..............:            "
    "│\r\n"
    " │      ^C1Renée^C0.....................................^C25^C0.............^C11^C0:^C105^C0  "
    "        │\r\n"
    " │      ^C1NONE^C0......................................^C26^C0..............:            "
    "│\r\n"
    " │      ^C1Slow \"Poke\"^C0...............................^C27^C0............^C112304^C0      "
    "    │\r\n"
    " │      ^C1Maximilian Longname-Smith^C0.................^C28^C0.............^C19^C0:^C159^C0  "
    "        │\r\n"
    " │┌──────────────────────────────────────────────────────────────────────────┐│\r\n"
    "^C2 ├^C0┤                                                                          ├^C2┤\r\n"
    " └^C0┤                 ┌──────────────────────────────────────┐                 ├^C2┘\r\n"
    "^C0  └─────────────────┤^C4 F A S T E S T    F R A G M A T O R S ^C0├─────────────────┘\r\n"
    "                    └──────────────────────────────────────┘\r\n";

constexpr std::string_view kPipe =
    "|07|16                    ┌──────────────────────────────────────┐\r\n"
    "  ┌─────────────────┤|04|23 F A S T E S T    F R A G M A T O R S |07|16├─────────────────┐\r\n"
    "|12 ┌|07┤                 └──────────────────────────────────────┘                 ├|12┐\r\n"
    " ├|07┤     "
    "|15PLAYER|07..................................|12BOMBS|07.....|15MINUTES:SECONDS|07    "
    "├|12┤\r\n"
    "|07 │└──────────────────────────────────────────────────────────────────────────┘│\r\n"
    " │      |15Pipe 12 Man|07...............................|121|07.............|150|07:|1545|07  "
    "        │\r\n"
    " │      |15NONE|07......................................|122|07..............:            "
    "│\r\n"
    " │      |15Eve  X1F Codes|07............................|123|07............|1512|07:|1530|07  "
    "        │\r\n"
    " │      |15NONE|07......................................|124|07..............:            "
    "│\r\n"
    " │      |15Renée|07.....................................|125|07.............|151|07:|1505|07  "
    "        │\r\n"
    " │      |15NONE|07......................................|126|07..............:            "
    "│\r\n"
    " │      |15Slow \"Poke\"|07...............................|127|07............|1512304|07      "
    "    │\r\n"
    " │      |15Maximilian Longname-Smith|07.................|128|07.............|159|07:|1559|07  "
    "        │\r\n"
    " │┌──────────────────────────────────────────────────────────────────────────┐│\r\n"
    "|12 ├|07┤                                                                          ├|12┤\r\n"
    " └|07┤                 ┌──────────────────────────────────────┐                 ├|12┘\r\n"
    "|07  └─────────────────┤|04|23 F A S T E S T    F R A G M A T O R S "
    "|07|16├─────────────────┘\r\n"
    "                    └──────────────────────────────────────┘\r\n";

constexpr std::string_view kJson =
    "{\"rows\":["
    "{\"bombs\":1,\"name\":\"Pipe|12 Man\",\"minutes\":0,\"seconds\":45},"
    "{\"bombs\":2,\"name\":\"NONE\",\"minutes\":null,\"seconds\":null},"
    "{\"bombs\":3,\"name\":\"Eve @X1F Codes\",\"minutes\":12,\"seconds\":30},"
    "{\"bombs\":4,\"name\":\"NONE\",\"minutes\":null,\"seconds\":null},"
    "{\"bombs\":5,\"name\":\"Renée\",\"minutes\":1,\"seconds\":5},"
    "{\"bombs\":6,\"name\":\"NONE\",\"minutes\":null,\"seconds\":null},"
    "{\"bombs\":7,\"name\":\"Slow \\\"Poke\\\"\",\"minutes\":123,\"seconds\":4},"
    "{\"bombs\":8,\"name\":\"Maximilian Longname-Smith\",\"minutes\":9,\"seconds\":59}"
    "]}\n";

TEST(ScoresText, EveryFormatWhole) {
  struct Case {
    const char* format;
    std::string_view expected;
    bool cp437;
  };
  const Case cases[] = {
      {"ans", kAnsi, true},    {"utf8", kAnsi, false}, {"asc", kPlain, true},
      {"pcb", kPcboard, true}, {"wwiv", kWwiv, true},  {"pipe", kPipe, true},
      {"json", kJson, false},
  };
  const ScoreTable table = fixture_table();
  for (const Case& c : cases) {
    std::string text;
    ASSERT_TRUE(scores_text(table, c.format, text)) << c.format;
    EXPECT_EQ(text, bytes_of(c.expected, c.cp437)) << c.format;
  }
  std::string text;
  EXPECT_FALSE(scores_text(table, "html", text));
}

// A name's own characters stay the name's: a backslash is escaped in JSON (or the page that reads
// it breaks), and a box line a caller put in a name is a line in the plain text, which a name
// shows as a blank as it does every '|', never a corner.
TEST(ScoresText, ANamesBackslashAndBoxLinesStayItsOwn) {
  std::string file = score_file_row("Back\\slash \xBA\xB3!", 0, 7, 1);
  for (int k = 2; k <= 8; ++k) file += score_file_row("NONE", 0, 0, 0);
  ScoreTable table;
  score_table_from_bytes(table, reinterpret_cast<const uint8_t*>(file.data()), file.size());
  std::string json, asc;
  ASSERT_TRUE(scores_text(table, "json", json));
  ASSERT_TRUE(scores_text(table, "asc", asc));
  EXPECT_NE(json.find("\"name\":\"Back\\\\slash \u2551\u2502!\""), std::string::npos) << json;
  EXPECT_NE(asc.find("Back\\slash   !"), std::string::npos) << asc;
}

// The UTF-8 form is the ANSI one to whoever decodes it: nothing lost, nothing added.
TEST(ScoresText, Utf8DecodesToTheAnsiText) {
  const ScoreTable table = fixture_table();
  std::string ans, utf8, decoded;
  ASSERT_TRUE(scores_text(table, "ans", ans));
  ASSERT_TRUE(scores_text(table, "utf8", utf8));
  text::Utf8Decoder decoder;
  text::utf8_decode(decoder, reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), decoded);
  EXPECT_EQ(decoded, ans);
}

}  // namespace
