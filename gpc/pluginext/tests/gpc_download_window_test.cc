#include "gpc/pluginext/gpc_download_window.h"

#include <gtest/gtest.h>

#include "gpc/pluginext/tests/trace_lines.h"

namespace {

TEST(DownloadWindowTest, TheBarTheTimeLineAndTheTitle) {
  CDownloadWindow window(nullptr);
  EXPECT_EQ(window.progressBar().max(), 100);
  EXPECT_TRUE(window.stopButton().IsHidden());
  window.windowDidLoad();
  EXPECT_FALSE(window.stopButton().IsHidden());
  EXPECT_FALSE(window.timeText().IsHidden());
  EXPECT_EQ(window.stopButton().title(), "Stop");
  EXPECT_EQ(window.timeText().StringValue(), "Time remaining: about 1 minute");

  for (auto [percent, shown] : {std::pair{0u, 0.0}, {42u, 42.0}, {100u, 100.0}, {250u, 100.0}}) {
    window.setProgressValue(percent);
    EXPECT_EQ(window.progressBar().value(), shown) << percent;
  }
  for (auto [minutes, text] : {std::pair{0u, "Time remaining: about 1 minute"},
                               {1u, "Time remaining: about 1 minute"},
                               {2u, "Time remaining: about 2 minutes"},
                               {75u, "Time remaining: about 75 minutes"}}) {
    window.setProgressTime(minutes);
    EXPECT_EQ(window.timeText().StringValue(), text) << minutes;
  }
  window.setWindowTitle("Getting ready");
  window.setWindowTitle(nullptr);  // no title: the old one stays
  EXPECT_EQ(window.window().title(), "Getting ready");
  EXPECT_TRUE(window.acceptsFirstResponder());
}

TEST(DownloadWindowTest, StopWithoutAManagerOnlyTraces) {
  TraceLines traces;
  CDownloadWindow window(nullptr);
  window.windowDidLoad();
  window.window().Show();
  window.stopButton().PerformClick();
  EXPECT_TRUE(traces.Has("- (IBAction) onStop:(id)sender, no installMgr"));
  EXPECT_TRUE(traces.Has("[CDownloadWindow onStop],End"));
  EXPECT_TRUE(window.window().IsVisible());
}

}  // namespace
