// End to end: a recording with a file-transfer and a notes channel, made by
// the recording tool's writer and played headless by the host from the
// application folder; the views and the written PNG show the lines.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "outside/qvxpfw/player.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/image.h"
#include "platform/ui/styled_text_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"
#include "tools/qvxrec/rec_script.h"

namespace {

using namespace std::chrono_literals;

const char kScript[] =
    "channel 1 qvxft\n"
    "channel 2 qvxnote\n"
    "at 0 2 user token=0 node=42:43:Ann\n"
    "at 500 1 ftip node=4096 user=12 ip=10.0.0.2 name=Ann\n"
    "at 1000 1 ftfile kind=106 sender=Ann src=C:\\docs\\report.pdf from=12 size=2049\n"
    "at 2000 1 raw text=<fs ver=\"1.0\" type=\"5\"><useridfrom>12</useridfrom>"
    "<filesrcname>/home/ann/plan.txt</filesrcname></fs>\n"
    "at 1500 2 note author=42 text=Agenda\n"
    "at 2500 2 note author=42 text=Agenda\\nItem one\n"
    "at 2800 2 noteraw sender=0 flags=3 text=raw piece\n";

void CollectTexts(platform::ui::View* v, std::vector<platform::ui::StyledTextView*>& out) {
  if (auto* t = dynamic_cast<platform::ui::StyledTextView*>(v)) out.push_back(t);
  for (platform::ui::View* c : v->subviews()) CollectTexts(c, out);
}

// Rows of the image's column range holding header-coloured text (dark blue),
// grouped into bands: one band per header line.
int HeaderLines(const platform::gfx::Image& image, int x0, int x1) {
  int bands = 0;
  bool inBand = false;
  for (int y = 0; y < image.height(); ++y) {
    bool any = false;
    for (int x = x0; x < x1 && !any; ++x) {
      auto p = image.PixelAt(x, y);
      any = p.b > p.r + 40 && p.b < 200 && p.r < 120;
    }
    if (any && !inBand) ++bands;
    inBand = any;
  }
  return bands;
}

TEST(FtNotePlayback, BothChannelsPlayAndTheSnapshotShowsTheirLines) {
  setenv("TZ", "UTC", 1);
  tzset();
  const char* app = getenv("QVX_APP_DIR");
  ASSERT_NE(app, nullptr);
  platform::paths::SetApplicationFolderForTesting(app);
  platform::RunLoop::ResetForTesting();
  platform::ManualClock clock;
  platform::RunLoop::Current().SetClock(&clock);

  std::string dir = (std::filesystem::temp_directory_path() / "ftnote-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);

  // The shared text view keeps a process-long allocation in each bundle;
  // kept mapped after the host unloads them, the leak checker still sees it.
  for (const char* name : {"qvxft", "qvxnote"}) {
    std::string so = std::string(app) + "/" + name + ".bundle/" + name + ".so";
    ASSERT_NE(dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE), nullptr) << dlerror();
  }

  qvxpfw::Recording recording;
  std::string error;
  ASSERT_TRUE(qvxrec::ParseRecScript(kScript, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
  qvxpfw::Player::Config config;
  config.bundle_folder = app;
  config.window_size = {800, 240};
  config.headless = true;
  config.snapshot_times_ms = {3000};
  config.output_folder = dir;
  {
    auto player = qvxpfw::Player::Create(std::move(recording), config, &error);
    ASSERT_TRUE(player) << error;
    bool finished = false;
    player->on_finished = [&] { finished = true; };
    player->Play();
    platform::RunLoop::Current().RunFor(3500ms);
    EXPECT_TRUE(finished);

    std::vector<platform::ui::StyledTextView*> texts;
    CollectTexts(&player->window().content_view(), texts);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->storage().Utf8(),
              "12:00:01 AM  Ann\rShared the file report.pdf (3 KB)\r"
              "12:00:02 AM  Ann\rRequested the file plan.txt\r");
    EXPECT_EQ(texts[1]->storage().Utf8(),
              " -- Ann wrote the note at 12:00:01 AM -- \rAgenda\r"
              " -- Ann added to the note at 12:00:02 AM -- \rItem one\rraw piece\r");

    // Back to 1.2 s: each channel is cleared and given its records again.
    player->Jump(1200);
    platform::RunLoop::Current().RunFor(400ms);
    EXPECT_EQ(texts[0]->storage().Utf8(), "12:00:01 AM  Ann\rShared the file report.pdf (3 KB)\r");
    EXPECT_EQ(texts[1]->storage().Utf8(), "");

    ASSERT_EQ(player->snapshots().size(), 1u);
    auto image = platform::gfx::Image::FromPngFile(player->snapshots()[0]);
    ASSERT_TRUE(image);
    // Two header lines in each half: file transfer left, notes right.
    EXPECT_EQ(HeaderLines(*image, 0, 400), 2);
    EXPECT_EQ(HeaderLines(*image, 400, 800), 2);
  }
  std::filesystem::remove_all(dir);
  platform::RunLoop::ResetForTesting();
  platform::paths::ResetForTesting();
}

}  // namespace
