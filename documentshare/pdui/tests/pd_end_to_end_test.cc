// The facade hosted in a channel view of an offscreen player window: the
// window's PNG shows no page until the first recorded data, and the fake
// engine's page after it.
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "documentshare/dvsrc/pd_component_callback.h"
#include "documentshare/pdui/tests/pdui_fixture.h"
#include "outside/qvxpfw/player_window.h"
#include "outside/qvxpfw/tests/test_folder.h"
#include "platform/gfx/image.h"

namespace pdui_test {
namespace {

using platform::gfx::Image;
using platform::gfx::Rect;

constexpr Image::Pixel kPage{20, 40, 200, 255};

std::optional<Image> WindowPng(qvxpfw::PlayerWindow& pw, const std::string& dir, const char* name) {
  const std::string path = dir + "/" + name;
  if (!pw.SavePng(path)) return std::nullopt;
  std::optional<Image> img = Image::FromPngFile(path);
  unlink(path.c_str());
  return img;
}

// Pixels of the page colour inside the rectangle (window coordinates).
int PagePixels(const Image& img, const Rect& r) {
  int n = 0;
  for (int y = int(r.y()); y < int(r.max_y()); y += 4)
    for (int x = int(r.x()); x < int(r.max_x()); x += 4) n += img.PixelAt(x, y) == kPage;
  return n;
}

TEST_F(PduiTest, PlayerWindowShowsThePageOnlyAfterTheFirstRecordedData) {
  qvxpfw::PlayerWindow pw(platform::ui::WindowBackendKind::kOffscreen, {1000, 760}, {});
  qvxpfw::PluginPolicy policy;
  policy.main_area = true;
  platform::ui::View* channel = pw.AddChannel(policy, "qvxpd");
  ASSERT_NE(channel, nullptr);
  Bundle()->QVXInitialize(reinterpret_cast<uintptr_t>(channel), 0);
  ASSERT_NE(engine_, nullptr);
  engine_->paint = [](platform::gfx::Context& ctx, ::Rect r) {
    ctx.SetFillColor(platform::gfx::Color::FromRgba8(kPage.r, kPage.g, kPage.b));
    ctx.FillRect(Rect(0, 0, r.right, r.bottom));
  };
  // The engine sizes its canvas to the page view, as it does on open.
  ::Rect page{};
  PDComponentCallBack(6002, 0, 0, &page, nullptr, nullptr, nullptr);
  PDComponentCallBack(6004, 0, 0, &page, nullptr, nullptr, nullptr);
  const Rect shown = Ui()->GetWbCanvas()->ConvertRectToWindow(Ui()->GetWbCanvas()->bounds());
  ASSERT_GT(shown.width(), 100);
  ASSERT_GT(shown.height(), 100);

  const std::string dir = MakeTestFolder("pdui-e2e");
  ASSERT_FALSE(dir.empty());
  std::optional<Image> before = WindowPng(pw, dir, "before.png");
  ASSERT_TRUE(before);
  EXPECT_EQ(PagePixels(*before, shown), 0);
  EXPECT_TRUE(engine_->CallsNamed("WbCanvasPaint").empty());

  PDComponentCallBack(1540, 0, 0, nullptr, nullptr, nullptr, nullptr);
  PDComponentCallBack(6001, 0, 0, nullptr, nullptr, nullptr, nullptr);
  std::optional<Image> after = WindowPng(pw, dir, "after.png");
  ASSERT_TRUE(after);
  const int total = ((int(shown.max_y()) - int(shown.y()) + 3) / 4) * ((int(shown.max_x()) - int(shown.x()) + 3) / 4);
  EXPECT_EQ(PagePixels(*after, shown), total);
  EXPECT_FALSE(engine_->CallsNamed("WbCanvasPaint").empty());
  rmdir(dir.c_str());

  Bundle()->QVXUninitialze();
  EXPECT_TRUE(channel->subviews().empty());
}

}  // namespace
}  // namespace pdui_test
