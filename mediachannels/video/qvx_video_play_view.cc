#include "mediachannels/video/qvx_video_play_view.h"

#include <memory>

#include <libyuv/convert_argb.h>

#include "platform/gfx/context.h"
#include "platform/gfx/text_measurer.h"

namespace {

const platform::gfx::Font& TagFont() {
  static const platform::gfx::Font font{"Lucida Grande", CQVXVideoPlayView::kTagFontSize, false, false, nullptr};
  return font;
}

// Byte offsets of the code points of UTF-8 text, with its length last.
std::vector<size_t> CodePointStarts(const std::string& s) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  starts.push_back(s.size());
  return starts;
}

}  // namespace

CQVXVideoPlayView::~CQVXVideoPlayView() {
  if (m_drawHandler != 0) SysEventTarget().Remove(m_drawHandler);
}

void CQVXVideoPlayView::Initialize(platform::ui::View* parent, const PPx::CGRect& frame, bool visible, bool enabled,
                                   uint32_t features) {
  PPx::BaseView::Initialize(parent, frame, visible, enabled, features | 2);
}

void CQVXVideoPlayView::FinishInit() {
  static const PPx::EventTypeSpec kEvents[] = {{PPx::ev::kClassControl, PPx::ev::kControlDraw}};
  m_drawHandler = SysEventTarget().Install(
      [](PPx::EventHandlerCallRef, PPx::EventRef event, void* self) { return DrawHandler(event, self); }, kEvents,
      this);
  SetFrameAdapter(std::make_unique<PPx::BindingsFrameAdapter>(true, true, true, true));
}

PPx::OSStatus CQVXVideoPlayView::DrawHandler(PPx::EventRef event, void* self) {
  platform::gfx::Context* context = nullptr;
  if (event->GetParameter(PPx::param::kContext, PPx::type::kContextRef, context) != PPx::noErr || !context) {
    return PPx::eventNotHandledErr;
  }
  static_cast<CQVXVideoPlayView*>(self)->DoControlDraw(*context);
  return PPx::noErr;
}

int CQVXVideoPlayView::DisplayView(const unsigned char* pixels, uint32_t length, uint32_t width, uint32_t height) {
  m_pixels = pixels;
  m_length = length;
  m_width = width;
  m_height = height;
  if (IsAlterSize(width, height)) {
    m_lastWidth = width;
    m_lastHeight = height;
    PPx::SysCarbonEvent event(kEventClassVideoWindow, kEventKindSizeChanged);
    const float size[2] = {static_cast<float>(width), static_cast<float>(height)};
    event.SetParameter(kParamVideoSize, kTypeHISize, size, sizeof size);
    WindowEventTarget().Send(event);
  }
  const uint64_t needed = uint64_t{width} * height * 3;
  if (pixels != nullptr && needed != 0 && needed <= length && width <= platform::gfx::Image::kMaxSide &&
      height <= platform::gfx::Image::kMaxSide) {
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // Each picture is converted straight into the drawn image's pixels,
    // kept while the size holds.
    if (!m_picture.Reset(w, h, true) ||
        libyuv::RGB24ToARGB(pixels, w * 3, m_picture.data(), static_cast<int>(m_picture.stride()), w, h) != 0) {
      m_shown = false;
    } else {
      m_picture.MarkDirty();
      m_shown = true;
    }
  } else {
    m_shown = false;
  }
  SetNeedsDisplay();
  return 0;
}

void CQVXVideoPlayView::SetUserName(const char* name, int length) {
  if (name == nullptr || length <= 0) {
    m_userName.clear();
  } else {
    m_userName.assign(name, static_cast<size_t>(length));
  }
}

platform::gfx::Image CQVXVideoPlayView::CreateImageFromRGBData() const {
  const uint64_t needed = uint64_t{m_width} * m_height * 3;
  if (m_pixels == nullptr || needed == 0 || needed > m_length || m_width > platform::gfx::Image::kMaxSide ||
      m_height > platform::gfx::Image::kMaxSide) {
    return {};
  }
  platform::gfx::Image image(static_cast<int>(m_width), static_cast<int>(m_height));
  auto out = image.pixels();
  if (out.size() != needed / 3 * 4) return {};
  for (uint64_t i = 0, o = 0; i < needed; i += 3, o += 4) {
    out[o] = m_pixels[i + 2];
    out[o + 1] = m_pixels[i + 1];
    out[o + 2] = m_pixels[i];
    out[o + 3] = 0xFF;
  }
  return image;
}

std::string CQVXVideoPlayView::TagLabel(const std::string& name, double max_width) {
  auto& measurer = platform::gfx::TextMeasurer::Current();
  if (measurer.Width(name, TagFont()) <= max_width) return name;
  const std::vector<size_t> starts = CodePointStarts(name);
  const size_t count = starts.size() - 1;
  for (size_t keep = count; keep-- > 0;) {
    const size_t head = (keep + 1) / 2, tail = keep / 2;
    const std::string label =
        name.substr(0, starts[head]) + "\xE2\x80\xA6" + name.substr(starts[count - tail]);
    if (measurer.Width(label, TagFont()) <= max_width) return label;
  }
  return {};
}

void CQVXVideoPlayView::DrawNameTag(platform::gfx::Context& context, const PPx::CGRect& local) {
  if (m_userName.empty()) return;
  const std::string label = TagLabel(m_userName, local.width() - 16);
  if (label.empty()) return;
  // The tag sits in the lower left corner, its baseline 10 points up.
  const double baseline = IsFlipped() ? local.max_y() - 10 : local.min_y() + 10;
  context.DrawText(label, {local.x() + 8, baseline}, TagFont(), platform::gfx::Color{1, 1, 1, 1});
}

void CQVXVideoPlayView::DoControlDraw(platform::gfx::Context& context) {
  if (m_pixels == nullptr || IsHidden()) return;
  const PPx::CGRect local = GetLocalFrame();
  if (m_shown) {
    platform::gfx::ImageDraw how;
    how.smooth = false;  // no interpolation
    context.DrawImage(PPx::CGRect(local.x() + 2, local.y() + 2, local.width() - 4, local.height() - 4), m_picture.image(),
                      how);
  }
  DrawNameTag(context, local);
}
