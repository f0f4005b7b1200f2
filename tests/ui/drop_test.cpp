// SPDX-License-Identifier: GPL-3.0-or-later
// A loop file dropped on the main window: its exact length into the period field, its
// beat count when the file says it, nothing computed; anything else refused or explained.

#include <gtest/gtest.h>

#include "app/tempo_calc_app.h"
#include "core/field_number.h"
#include "loops/testing/audio_writer.h"
#include "platform/testing/dialog_driver.h"
#include "res/resource.h"
#include "tests/loops/fixtures.h"
#include "tests/ui/program.h"

namespace {

namespace drive = platform::testing;
using drive::Key;
using fixtures::Format;

using program::Field;
using program::Item;
using program::Main;
using program::RunProgram;

TEST(DropOnMainWindow, ALoopFillsThePeriodExactlyAndTheBeatsItsNameGives) {
  fixtures::Folder folder;
  const auto named = folder / "break caf\xE9 - 168 BPM.wav";  // 5.714285714285714 s
  fixtures::WriteAudio(named, Format::Wav, 252000);
  const auto plain = folder / "plain.flac";  // 2.0000226757369615 s
  fixtures::WriteAudio(plain, Format::Flac, 88201);
  RunProgram([&] {
    drive::SetText(Item(IDC_BEATS), "7");
    EXPECT_TRUE(drive::DropOn(Item(IDC_PERIOD), drive::FilesDrag({named.string()})));
    drive::ProcessEvents();
    EXPECT_EQ(Field(IDC_PERIOD), "5.714285714285714");
    EXPECT_EQ(core::ParseFieldNumber(Field(IDC_PERIOD)), 252000.0 / 44100);
    EXPECT_EQ(Field(IDC_BEATS), "16");
    EXPECT_EQ(Field(IDC_TEMPO), "120");  // nothing is computed until a click

    // A count that is only a guess leaves the beats field as the user left it.
    drive::SetText(Item(IDC_BEATS), "7");
    EXPECT_TRUE(drive::DropOn(Main(), drive::FilesDrag({plain.string()})));
    drive::ProcessEvents();
    EXPECT_EQ(Field(IDC_PERIOD), "2.0000226757369615");
    EXPECT_EQ(Field(IDC_BEATS), "7");

    // Of several files, the first named as audio.
    EXPECT_TRUE(drive::DropOn(Main(), drive::FilesDrag({(folder / "notes.txt").string(),
                                                        named.string(), plain.string()})));
    drive::ProcessEvents();
    EXPECT_EQ(Field(IDC_PERIOD), "5.714285714285714");
    drive::PressKey(Key::Escape);
  });
}

// A loop the tool listens to: the count it hears goes into the beats field; off its grid,
// the period is its beats' length on the grid, and a message says so.
TEST(DropOnMainWindow, AHeardCountGoesInAndAnOffGridLoopGetsItsGridsLength) {
  fixtures::Folder folder;
  const auto write = [&](const std::string& name, const loops::testing::DrumLoop& loop) {
    const auto sound = loop.Samples();
    loops::testing::WriteAudio(folder / name, loops::testing::Format::Wav, loop.Frames(), loop.rate,
                               [&](std::int64_t i) { return sound[static_cast<std::size_t>(i)]; });
    return (folder / name).string();
  };
  const std::string onGrid = write("rave.wav", {168, 8, 0});          // 2.857 s
  const std::string offGrid = write("jungle.wav", {168, 8, -0.077});  // 77 ms short
  std::optional<drive::MessageBoxView> box;
  std::string period;
  RunProgram([&] {
    drive::SetText(Item(IDC_BEATS), "7");
    EXPECT_TRUE(drive::DropOn(Main(), drive::FilesDrag({onGrid})));
    drive::ProcessEvents();
    EXPECT_EQ(Field(IDC_PERIOD), "2.857142857142857");
    EXPECT_EQ(Field(IDC_BEATS), "8");

    EXPECT_TRUE(drive::DropOn(Main(), drive::FilesDrag({offGrid})));
    drive::RunSoon([&] {
      box = drive::ActiveMessageBox();
      drive::PressKey(Key::Return);
    });
    drive::ProcessEvents();
    period = Field(IDC_PERIOD);
    EXPECT_EQ(Field(IDC_BEATS), "8");
    drive::PressKey(Key::Escape);
  });
  // The grid's length, as text that reads back as the very double.
  const double seconds = core::ParseFieldNumber(period);
  EXPECT_EQ(core::FormatFieldNumberExactly(seconds), period);
  EXPECT_NEAR(seconds, 8 * 60 / 168.0, 0.005);
  ASSERT_TRUE(box.has_value());
  EXPECT_TRUE(
      box->text.starts_with("\u201Cjungle.wav\u201D is not cut on its beat grid: the file "
                            "lasts 2.780 s, while its 8 beats at 168."))
      << box->text;
  EXPECT_NE(
      box->text.find("The period field holds " + core::FormatFieldNumber(seconds, true) + " s."),
      std::string::npos)
      << box->text;
}

// Drops `file` on the main window (or on its control `target`), and reads the message box
// the window opens about it; the form must be left as it was.
std::optional<drive::MessageBoxView> BoxAfterDrop(const std::string& file, int target = 0) {
  std::optional<drive::MessageBoxView> box;
  RunProgram([&] {
    EXPECT_TRUE(drive::DropOn(target != 0 ? Item(target) : Main(), drive::FilesDrag({file})));
    drive::RunSoon([&] {
      box = drive::ActiveMessageBox();
      drive::PressKey(Key::Return);
    });
    drive::ProcessEvents();  // the window acts on the drop: the box opens
    EXPECT_EQ(Field(IDC_PERIOD), "2");
    EXPECT_EQ(Field(IDC_BEATS), "4");
    drive::PressKey(Key::Escape);
  });
  return box;
}

TEST(DropOnMainWindow, AFileThatIsNoLoopIsExplainedAndChangesNothing) {
  fixtures::Folder folder;
  const auto notes = folder / "notes.wav";
  fixtures::WriteBytes(notes, "not a sound\n");
  std::optional<drive::MessageBoxView> box = BoxAfterDrop(notes.string(), IDC_PERIOD);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text,
            "\u201Cnotes.wav\u201D cannot be used. It is not a WAV, W64, AIFF, CAF, FLAC, Ogg or "
            "MP3 file.");
  EXPECT_EQ(box->caption, "tremlet");

  // A folder is not read at all, whatever it holds.
  fixtures::WriteAudio(folder / "a.wav", Format::Wav, 88200);
  box = BoxAfterDrop(folder.path().string());
  ASSERT_TRUE(box.has_value());
  EXPECT_TRUE(box->text.ends_with("\u201D cannot be used. It is a folder, not a loop file."))
      << box->text;

  // A file cut short: its length is no loop's, and the tool's reason says so.
  const auto cut = folder / "cut.wav";
  fixtures::WriteAudio(cut, Format::Wav, 88200);
  const std::string whole = fixtures::ReadBytes(cut);
  fixtures::WriteBytes(cut, whole.substr(0, whole.size() / 2));
  box = BoxAfterDrop(cut.string());
  ASSERT_TRUE(box.has_value());
  EXPECT_NE(box->text.find("it is cut short"), std::string::npos) << box->text;
}

TEST(DropOnMainWindow, LocalFilesOnTheMainWindowWhileItTakesInput) {
  fixtures::Folder folder;
  const auto loop = folder / "a.wav";
  fixtures::WriteAudio(loop, Format::Wav, 88200);
  const auto one = drive::FilesDrag({loop.string()});
  bool aboutRefused = false;
  bool blockedRefused = false;
  RunProgram([&] {
    HWND main = Main();
    EXPECT_TRUE(drive::TakesDrag(Item(IDC_TEMPO), one));
    EXPECT_FALSE(drive::TakesDrag(Item(IDC_PERIOD), drive::TextDrag("120")));
    EXPECT_TRUE(drive::TakesDrag(main, drive::FilesDrag({loop.string(), loop.string()})));
    EXPECT_FALSE(drive::TakesDrag(main, {"text/uri-list", "https://example.org/a.wav\r\n"}));
    drive::RunSoon([&] {
      aboutRefused = !drive::TakesDrag(drive::ActiveDialog(), one);
      blockedRefused = !drive::TakesDrag(main, one);
      drive::Focus(Item(IDOK));
      drive::PressKey(Key::Return);
    });
    drive::PressLetter('a', drive::kAlt);
    drive::PressKey(Key::Escape);
  });
  EXPECT_TRUE(aboutRefused);
  EXPECT_TRUE(blockedRefused);
}

}  // namespace
