// Shots of a window showing an animated page, compared with the page's own
// frames stepped on a manual clock outside any player (AnimStage): where
// the shot shows the page (from the ink of one still frame), how many
// points of a frame the shot fails to show, and how far two shots of the
// same window differ. ScriptedFrames replays a presenter's steps and
// presses on the stage at the times a session gave them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "platform/gfx/image.h"
#include "platform/gfx/rect.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/tests/deck_anim_stage.h"

namespace qvxdeck {

// The box of the inked pixels: in a frame (page pixels, y down) or in a
// part of a shot.
struct InkBox {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left || bottom < top; }
};

// Every colour of the sample page's shapes and text has a dark channel;
// the window's light borders and greys have none.
inline bool Inked(gfx::Image::Pixel p) { return std::min({p.r, p.g, p.b}) < 0x60; }

inline InkBox InkOf(const gfx::Image& image, const gfx::Rect& area) {
  InkBox b{image.width(), image.height(), -1, -1};
  for (int y = int(area.y()); y < int(area.y() + area.height()); ++y) {
    for (int x = int(area.x()); x < int(area.x() + area.width()); ++x) {
      if (!Inked(image.PixelAt(x, y))) continue;
      b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
    }
  }
  return b;
}
inline InkBox InkOfFrame(const gfx::Image& frame) {
  return InkOf(frame, gfx::Rect(0, 0, frame.width(), frame.height()));
}

// Frame pixels to shot pixels: a scale and an offset on each axis.
struct ShotMapping {
  double sx = 1, sy = 1, dx = 0, dy = 0;
  int X(int x) const { return int(std::lround(dx + sx * x)); }
  int Y(int y) const { return int(std::lround(dy + sy * y)); }
};
// From the ink of one frame and of a shot of the same moment.
inline ShotMapping MapOf(const InkBox& frame, const InkBox& shot) {
  ShotMapping m;
  m.sx = double(shot.right - shot.left) / std::max(1, frame.right - frame.left);
  m.sy = double(shot.bottom - shot.top) / std::max(1, frame.bottom - frame.top);
  m.dx = shot.left - m.sx * frame.left;
  m.dy = shot.top - m.sy * frame.top;
  return m;
}

// Of a grid of points over the frame's page, the share whose shot pixel
// matches no frame pixel near the point (edges, the scaling and a tick's
// difference in timing are allowed for by the neighbourhood).
inline double Mismatch(const gfx::Image& frame, const gfx::Image& shot, const ShotMapping& m) {
  constexpr int kStep = 8, kNear = 3, kTolerance = 48;
  int points = 0, bad = 0;
  for (int y = kNear; y < frame.height() - kNear; y += kStep) {
    for (int x = kNear; x < frame.width() - kNear; x += kStep) {
      const int hx = m.X(x), hy = m.Y(y);
      if (hx < 0 || hy < 0 || hx >= shot.width() || hy >= shot.height()) continue;
      const gfx::Image::Pixel h = shot.PixelAt(hx, hy);
      bool matched = false;
      for (int ny = -kNear; ny <= kNear && !matched; ++ny) {
        for (int nx = -kNear; nx <= kNear && !matched; ++nx) {
          const gfx::Image::Pixel f = AnimStage::Px(frame, x + nx, y + ny);
          matched = std::abs(f.r - h.r) <= kTolerance && std::abs(f.g - h.g) <= kTolerance &&
                    std::abs(f.b - h.b) <= kTolerance;
        }
      }
      ++points;
      bad += matched ? 0 : 1;
    }
  }
  return points == 0 ? 1.0 : double(bad) / points;
}

// Whole shots of the same window: the share of pixels apart by more than
// the tolerance on a channel.
inline double Differs(const gfx::Image& a, const gfx::Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 1.0;
  int bad = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const gfx::Image::Pixel p = a.PixelAt(x, y), q = b.PixelAt(x, y);
      bad += std::abs(p.r - q.r) > 24 || std::abs(p.g - q.g) > 24 || std::abs(p.b - q.b) > 24 ? 1 : 0;
    }
  }
  return double(bad) / (double(a.width()) * a.height());
}

// One page of a stored presentation shown at shownAt (session time, ms)
// and stepped as the session did: At(t) is the frame due at session time
// t. Times only go forward; a new object starts again.
class ScriptedFrames {
 public:
  struct Action {
    uint32_t at;    // session time
    bool press;     // a press on the shape at the point; else a step
    tagPDPoint point{0, 0};
  };

  ScriptedFrames(const std::string& deck, int page, uint32_t shownAt, std::vector<Action> actions)
      : m_shownAt(shownAt), m_actions(std::move(actions)) {
    RegisterEngine();
    m_ok = m_doc.OpenFile(PDUTF16String(deck.c_str(), 1).c_str());
    m_page = m_ok ? m_doc.LoadPage(page, 0) : nullptr;
    m_ok = m_page != nullptr && m_page->GetPageTimeLine() != nullptr;
    if (!m_ok) return;
    m_stage = std::make_unique<AnimStage>(m_doc, m_page);
    m_stage->Show();
  }
  bool ok() const { return m_ok; }

  gfx::Image At(uint32_t sessionMs) {
    const uint32_t t = sessionMs - m_shownAt;
    for (const Action& a : m_actions) {
      const uint32_t at = a.at - m_shownAt;
      if (m_done < at && at <= t) {
        m_stage->At(at);
        if (a.press) {
          tagPDPoint p = a.point;
          m_stage->Press(m_page->GetShapeGroupFromMousePosForXP(p));
        } else {
          m_stage->Step();
        }
        m_done = at;
      }
    }
    return m_stage->At(t);
  }

 private:
  uint32_t m_shownAt;
  std::vector<Action> m_actions;
  CPDDocument m_doc;
  CPDWbPage* m_page = nullptr;
  bool m_ok = false;
  std::unique_ptr<AnimStage> m_stage;
  uint32_t m_done = 0;
};

}  // namespace qvxdeck
