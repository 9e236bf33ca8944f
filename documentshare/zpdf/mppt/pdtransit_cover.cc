// The transitions in which a whole page moves: cover slides the new page in
// over the old one, uncover slides the old page out over the new one. Each
// step draws the visible parts of both pictures into the work context and
// shows exactly those rectangles.
#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/mppt/pdtransit_frame.h"
#include "documentshare/pdcommon/pd_graphic_context.h"

namespace gfx = platform::gfx;
using pdtransit::Frame;
using pdtransit::Rounded;
using pdtransit::Run;
using pdtransit::RunSteps;

namespace {

// An image of a page for a run, and whether all its pixels are opaque.
struct Picture {
  gfx::RetainedImage image;
  bool opaque = false;
};

// Copies the source part (left, top, right, bottom in the picture's pixels)
// unscaled to (x, y) of the work context.
void DrawPart(const Run& run, const Picture& picture, long x, long y, long sl, long st, long sr, long sb) {
  gfx::Context* target = run.work != nullptr ? run.work->GetCurrentGC() : nullptr;
  if (target == nullptr || picture.image.empty() || sr <= sl || sb <= st) return;
  gfx::ImageDraw how;
  how.smooth = false;
  how.source = gfx::Rect(static_cast<double>(sl), static_cast<double>(st), static_cast<double>(sr - sl),
                         static_cast<double>(sb - st));
  target->Save();
  if (picture.opaque) target->SetBlendMode(gfx::BlendMode::kCopy);
  target->DrawImage(gfx::Rect(static_cast<double>(x), static_cast<double>(y), static_cast<double>(sr - sl),
                              static_cast<double>(sb - st)),
                    picture.image, how);
  target->Restore();
}

}  // namespace

unsigned char TransitCover(void* workContext, void* newPageContext, unsigned long, unsigned short code,
                           unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  if (code < 0x0501 || code > 0x0508) return 0;
  const Run run(workContext, newPageContext, rect, page, view, speed);
  const Frame& f = run.frame;
  const float dx = static_cast<float>(f.w) / 22.0f, dy = static_cast<float>(f.h) / 22.0f;
  const unsigned long flags = code == 0x0501 ? kTransitShowRestore : kTransitShow;
  // One picture of the new page serves every step.
  const Picture next{pdtransit::NewPagePictureOf(run), pdtransit::IsOpaque(run.newPage)};
  return RunSteps(run.factor, 22, 22, [=](float, float t) {
    const float k = 22 - t - 1;
    long x = f.left, y = f.top, vw = f.w, vh = f.h;
    if (t < 21) {
      const long movedX = Rounded(f.left + static_cast<double>(k * dx));
      const long movedY = Rounded(f.top + static_cast<double>(k * dy));
      const long grownW = Rounded(f.w - static_cast<double>(k * dx));
      const long grownH = Rounded(f.h - static_cast<double>(k * dy));
      switch (code) {
        case 0x0501: x = movedX, vw = f.right - x; break;
        case 0x0502: y = movedY, vh = f.bottom - y; break;
        case 0x0503: vw = grownW; break;
        case 0x0504: vh = grownH; break;
        case 0x0505: x = movedX, y = movedY, vw = f.right - x, vh = f.bottom - y; break;
        case 0x0506: y = movedY, vw = grownW, vh = f.bottom - y; break;
        case 0x0507: x = movedX, vw = f.right - x, vh = grownH; break;
        default: vw = grownW, vh = grownH; break;  // 0x0508
      }
    }
    // The new page's part that has come in: its far side for the sweeps
    // from the left or top.
    const bool fromLeft = code == 0x0503 || code == 0x0506 || code == 0x0508;
    const bool fromTop = code == 0x0504 || code == 0x0507 || code == 0x0508;
    const long sl = fromLeft ? f.w - vw : 0, st = fromTop ? f.h - vh : 0;
    if (run.work != nullptr) run.work->SetCurrentGC();
    DrawPart(run, next, x, y, sl, st, sl + vw, st + vh);
    run.Show(x, y, vw, vh, flags);
  }, [run] { run.ShowPage(kTransitFinish); });
}

unsigned char TransitUnCover(void* workContext, void* newPageContext, unsigned long, unsigned short code,
                             unsigned char speed, tagPDRect* rect, CPDTransitionPage* page, void* view) {
  if (code < 0x0801 || code > 0x0808) return 0;
  const Run run(workContext, newPageContext, rect, page, view, speed);
  const Picture old{pdtransit::PictureOf(run.work), pdtransit::IsOpaque(run.work)};
  if (old.image.empty()) return 0;
  const Frame& f = run.frame;
  const long w = f.w, h = f.h;
  const float dx = static_cast<float>(w) / 15.0f, dy = static_cast<float>(h) / 15.0f;
  const Picture next{pdtransit::NewPagePictureOf(run), pdtransit::IsOpaque(run.newPage)};
  return RunSteps(run.factor, 15, 15, [=](float, float t) {
    const float k = 15 - t - 1;
    const long W1 = t >= 14 ? 1 : Rounded(static_cast<double>(k * dx));
    const long H1 = t >= 14 ? 1 : Rounded(static_cast<double>(k * dy));
    const long W2 = w - W1, H2 = h - H1;
    auto part = [&](const Picture& picture, long x, long y, long width, long height, long sl,
                    long st, bool show) {
      DrawPart(run, picture, x, y, sl, st, sl + width, st + height);
      if (show) run.Show(x, y, width, height, kTransitShowRestore);
    };
    switch (code) {
      case 0x0801:
        part(old, f.left, f.top, W1, h, w - W1, 0, true);
        part(next, f.left + W1, f.top, W2, h, w - W2, 0, true);
        break;
      case 0x0802:
        part(old, f.left, f.top, w, H1, 0, h - H1, true);
        part(next, f.left, f.top + H1, w, H2, 0, h - H2, true);
        break;
      case 0x0803:
        part(old, f.left + w - W1, f.top, W1, h, 0, 0, true);
        part(next, f.left, f.top, W2, h, 0, 0, true);
        break;
      case 0x0804:
        part(old, f.left, f.top + h - H1, w, H1, 0, 0, true);
        part(next, f.left, f.top, w, H2, 0, 0, true);
        break;
      default: {
        part(next, 0, 0, w, h, 0, 0, false);
        const bool toLeft = code == 0x0805 || code == 0x0807;
        const bool toTop = code == 0x0805 || code == 0x0806;
        part(old, toLeft ? 0 : w - W1, toTop ? 0 : h - H1, W1, H1, toLeft ? w - W1 : 0, toTop ? h - H1 : 0,
             false);
        run.ShowPage(kTransitShowRestore);
        break;
      }
    }
  }, [=] {
    DrawPart(run, next, f.left, f.top, 0, 0, w, h);
    // The last step leaves a strip of the old page on the screen: show the
    // whole new page before finishing.
    run.ShowPage(kTransitShow);
    run.ShowPage(kTransitFinish);
  });
}
