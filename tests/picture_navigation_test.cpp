// Going between the pictures of a file at a picture's end (PgUp, BackSpace,
// Home, End, PgDn), the whole picture again (1, 0), the key help (F1, ?),
// the modern viewer's ways (Left goes back, the last picture stays, the
// files of a pattern follow without a prompt), and the messages a window
// shows about files. Every wait writes a PNG, so each key's effect shows in
// the picture after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cgm_writer.h"
#include "support/png_read.h"
#include "support/temp_files.h"
#include "support/viewer_run.h"

namespace zant {
namespace {

using cgmw::Metafile;
using testing::FrontEnd;
using testing::Picture;
using testing::ViewerRun;

// Picture n has a vertical line at x 100 n of a 640 x 480 extent.
Metafile& markedPicture(Metafile& m, int n) {
  m.beginPicture(std::to_string(n)).vdcExtent(0, 0, 639, 479).beginPictureBody();
  m.polyline({{100 * n, 100}, {100 * n, 380}});
  m.polyline({{0, 240}, {639, 240}});
  return m.endPicture();
}

// `pictures` pictures, in metafiles of `perMetafile` each, one after another.
std::vector<std::uint8_t> markedFile(int pictures, int perMetafile = 0) {
  if (perMetafile <= 0) perMetafile = pictures;
  std::vector<std::uint8_t> bytes;
  for (int first = 1; first <= pictures; first += perMetafile) {
    Metafile m;
    m.beginMetafile("N");
    for (int n = first; n < first + perMetafile && n <= pictures; ++n) markedPicture(m, n);
    m.endMetafile();
    const std::vector<std::uint8_t> one = m.bytes();
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// Which picture each screen shows: the number whose line it has at x 100 n
// (0 for none: a zoomed view, which has its lines elsewhere).
int shownPicture(const Picture& p, int count) {
  const std::uint8_t* ground = p.at(5, 5);
  const auto lit = [&p, ground](int x, int y) {
    const std::uint8_t* c = p.at(x, y);
    return c[0] != ground[0] || c[1] != ground[1] || c[2] != ground[2];
  };
  for (int n = 1; n <= count; ++n) {
    const int x = 100 * n;
    if (lit(x, 150) && !lit(x + 2, 150) && !lit(x - 2, 150)) return n;
  }
  return 0;
}

struct Shown {
  std::vector<int> pictures;  // what each wait showed
  int beeps = 0;
  int waits = 0;
};

Shown runKeys(const std::vector<std::uint8_t>& bytes, int count, const std::string& keys,
              FrontEnd frontEnd = FrontEnd::kExporter) {
  ViewerRun run(keys, kAdapterVgaColour, true, false, frontEnd);
  run.dir().write("n.cgm", bytes);
  EXPECT_EQ(run.run({"n.cgm"}), 0);
  Shown shown;
  for (int i = 1; i <= run.device().picturesWritten(); ++i) {
    shown.pictures.push_back(shownPicture(testing::readPicture(run.device().picturePath(i)), count));
  }
  shown.beeps = run.device().beeps();
  shown.waits = run.device().keyWaits();
  return shown;
}

TEST(PictureNavigation, KeysGoBackAheadToTheFirstAndTheLast) {
  struct Case {
    const char* keys;
    std::vector<int> shown;
    int beeps;
  };
  const Case cases[] = {
      {"Space,PgUp,PgDn,Space,Home,End,Esc", {1, 2, 1, 2, 3, 1, 4}, 0},
      {"End,BackSpace,BackSpace,Home,Esc", {1, 4, 3, 2, 1}, 0},
      // Nothing before the first picture or after the last: a beep, the same.
      {"PgUp,Home,Esc", {1, 1, 1}, 2},
      {"End,End,Esc", {1, 4, 4}, 1},
      {"BackSpace,Esc", {1, 1}, 1},
      // After the last picture the file ends, as before.
      {"End,PgDn", {1, 4}, 0},
      // Zoomed in, 1 and 0 show the whole picture; at the whole picture they
      // change nothing and the wait goes on.
      {"KP+,1,KP+,KP+,0,1,Esc", {1, 0, 1, 0, 0, 1, 1}, 0},
      // Left and Right at the whole picture keep their meaning: a refused pan.
      {"Space,Left,Esc", {1, 2, 2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Shown shown = runKeys(markedFile(4), 4, c.keys);
    EXPECT_EQ(shown.pictures, c.shown);
    EXPECT_EQ(shown.beeps, c.beeps);
  }
}

TEST(PictureNavigation, PicturesAreCountedOverEveryMetafileOfTheFile) {
  // Two metafiles of two pictures: End shows the second metafile's last,
  // Home the first metafile's first, PgUp crosses back into the first.
  const Shown shown = runKeys(markedFile(4, 2), 4, "End,PgUp,PgUp,Home,Esc", FrontEnd::kWindow);
  EXPECT_EQ(shown.pictures, (std::vector<int>{1, 4, 3, 2, 1}));
  ViewerRun run("Esc", kAdapterVgaColour, false, false, FrontEnd::kWindow);
  run.dir().write("n.cgm", markedFile(5, 2));
  EXPECT_EQ(run.run({"n.cgm"}), 0);
  EXPECT_EQ(run.window().totals, std::vector<int>{5});
}

TEST(PictureNavigation, ASettingKeyAfterGoingBackShowsTheFileAgainFromItsStart) {
  // PgUp, then F (the background flipped, the file from its start), then
  // End: the restart keeps the picture numbers right.
  const Shown shown = runKeys(markedFile(3), 3, "Space,Space,PgUp,F,End,Esc");
  // F shows picture 1 (on white), End then the last.
  EXPECT_EQ(shown.pictures, (std::vector<int>{1, 2, 3, 2, 1, 3}));
}

TEST(PictureNavigation, TheModernViewerKeepsTheLastPictureAndGoesBackWithLeft) {
  struct Case {
    const char* keys;
    std::vector<int> shown;
  };
  const Case cases[] = {
      // Space, Enter and PgDn at the last picture change nothing: it stays
      // until Escape (or q).
      {"Space,Space,Space,Enter,PgDn,Esc", {1, 2, 3, 3, 3, 3}},
      {"End,Space,q", {1, 3, 3}},
      // Left at the whole picture goes back; zoomed in it moves the view.
      {"Space,Left,Esc", {1, 2, 1}},
      {"KP+,Left,0,Esc", {1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(runKeys(markedFile(3), 3, c.keys, FrontEnd::kModernWindow).pictures, c.shown);
  }
}

TEST(PictureNavigation, TheModernViewerShowsThePatternsFilesWithoutPrompts) {
  ViewerRun run("Space,Space,Space,Esc", kAdapterVgaColour, true, false, FrontEnd::kModernWindow);
  run.dir().write("a.cgm", markedFile(1));
  run.dir().write("b.cgm", markedFile(2));
  EXPECT_EQ(run.run({"*.cgm"}), 0);
  // a's picture, b's two, and b's last again: no prompt between the files.
  std::vector<int> shown;
  for (int i = 1; i <= run.device().picturesWritten(); ++i) {
    shown.push_back(shownPicture(testing::readPicture(run.device().picturePath(i)), 2));
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 1, 2, 2}));
  EXPECT_EQ(run.window().totals, (std::vector<int>{1, 2}));
}

TEST(PictureNavigation, F1AndQuestionMarkShowTheKeyHelp) {
  struct Case {
    const char* keys;
    int helpShown;
    int beeps;
    std::vector<int> shown;
  };
  const Case cases[] = {
      // ? again, F1 again or Escape closes it and the picture stays.
      {"F1,?,Space,Esc", 1, 0, {1, 1, 1, 2}},
      {"?,F1,Esc", 1, 0, {1, 1, 1}},
      {"?,Esc,Esc", 1, 0, {1, 1, 1}},
      // Another key closes it and is acted on.
      {"?,Space,Esc", 1, 0, {1, 1, 2}},
      {"F1,?,F1,Esc,Esc", 2, 0, {1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ViewerRun run(c.keys, kAdapterVgaColour, true, false, FrontEnd::kWindow);
    run.dir().write("n.cgm", markedFile(3));
    EXPECT_EQ(run.run({"n.cgm"}), 0);
    EXPECT_EQ(run.window().helpShown, c.helpShown);
    EXPECT_EQ(run.window().helpHidden, c.helpShown);
    EXPECT_EQ(run.device().beeps(), c.beeps);
    std::vector<int> shown;
    for (int i = 1; i <= run.device().picturesWritten(); ++i) {
      shown.push_back(shownPicture(testing::readPicture(run.device().picturePath(i)), 3));
    }
    EXPECT_EQ(shown, c.shown);
  }
  // The help names every key the picture's end acts on, and each line fits
  // the 640-pixel screen in the 8 x 8 font.
  ViewerRun run("?,Esc,Esc", kAdapterVgaColour, false, false, FrontEnd::kWindow);
  run.dir().write("n.cgm", markedFile(1));
  run.run({"n.cgm"});
  std::string help;
  for (const std::string& line : run.window().helpLines) {
    EXPECT_LE(line.size() * 8, 640u - 40u) << line;
    help += line + "\n";
  }
  for (const char* key : {"Space", "Enter", "PgDn", "PgUp", "BackSpace", "Home", "End", "Arrows", "Wheel",
                          "drag", "1 or 0", "F1", "?", "Esc", "q", "Ctrl+W", "Ctrl+Q", "F11"}) {
    EXPECT_NE(help.find(key), std::string::npos) << key;
  }
  for (const char* letter : {"F ", "M ", "G ", "D ", "T ", "L ", "H ", "J ", "S "}) {
    EXPECT_NE(help.find(letter), std::string::npos) << letter;
  }
}

TEST(PictureNavigation, AWindowShowsTheMessagesAboutFiles) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {"not found", {"missing.cgm"}, "Source File missing.cgm Not Found"},
      {"a directory", {"sub"}, "sub is a directory, not a CGM file"},
      {"not a CGM file", {"photo.cgm"}, "photo.cgm is not a CGM file (it looks like a PNG image)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ViewerRun run("", kAdapterVgaColour, false, false, FrontEnd::kWindow);
    run.dir().write("sub/a.cgm", markedFile(1));
    run.dir().write("photo.cgm", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
    EXPECT_EQ(run.run(c.args), 1);
    EXPECT_EQ(run.window().messages, std::vector<std::string>{c.message});
    EXPECT_NE(run.errorOutput().find(c.message), std::string::npos) << run.errorOutput();
    // A listing says it on the console only.
    ViewerRun listing("", kAdapterVgaColour, false, false, FrontEnd::kWindow);
    listing.dir().write("sub/a.cgm", markedFile(1));
    listing.dir().write("photo.cgm", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "-?");
    EXPECT_EQ(listing.run(args), 1);
    EXPECT_TRUE(listing.window().messages.empty());
  }
}

}  // namespace
}  // namespace zant
