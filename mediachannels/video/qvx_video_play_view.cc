#include "mediachannels/video/qvx_video_play_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <libyuv/convert_argb.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/context.h"
#include "platform/gfx/shown_picture_tap.h"
#include "platform/gfx/text_measurer.h"
#include "mediachannels/video/video_bundle_util.h"

namespace {

const platform::gfx::Color kBackdropColour = platform::gfx::Color::FromRgba8(30, 30, 34);
const platform::gfx::Color kTileColour = platform::gfx::Color::FromRgba8(60, 62, 70);
const platform::gfx::Color kLabelColour = platform::gfx::Color::FromRgba8(205, 207, 214);
constexpr double kTagCap = 4, kTagHeight = 20;
const char* const kTagImageNames[3] = {"name_tag_strip_normal_left.png", "name_tag_strip_normal_middle.png",
                                       "name_tag_strip_normal_right.png"};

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

// An opaque native word from three bytes, blue first.
uint32_t NativeWord(const uint8_t* p) {
  return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// n three-byte pixels at from as opaque native words at to, sixteen at a
// time in line (a library call a run cost about as much as converting
// it); from 16 on, the last 16 overlap those before.
#if defined(__SSE2__)
__attribute__((target("ssse3"))) inline void WordBlockSsse3(const uint8_t* from, uint32_t* to) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i* in = reinterpret_cast<const __m128i*>(from);
  const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1), c = _mm_loadu_si128(in + 2);
  __m128i* out = reinterpret_cast<__m128i*>(to);
  _mm_storeu_si128(out, _mm_or_si128(_mm_shuffle_epi8(a, spread), opaque));
  _mm_storeu_si128(out + 1, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread), opaque));
  _mm_storeu_si128(out + 2, _mm_or_si128(_mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread), opaque));
  _mm_storeu_si128(out + 3, _mm_or_si128(_mm_shuffle_epi8(_mm_srli_si128(c, 4), spread), opaque));
}

__attribute__((target("ssse3"))) void WordsFromPixelsSsse3(const uint8_t* from, uint32_t* to, uint32_t n) {
  if (n < 16) {
    for (uint32_t i = 0; i < n; ++i) to[i] = NativeWord(from + size_t(i) * 3);
    return;
  }
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) WordBlockSsse3(from + size_t(i) * 3, to + i);
  if (i != n) WordBlockSsse3(from + size_t(n - 16) * 3, to + n - 16);
}
#endif

void WordsFromPixels(const uint8_t* from, uint32_t* to, uint32_t n) {
#if defined(__SSE2__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return WordsFromPixelsSsse3(from, to, n);
#endif
  for (uint32_t i = 0; i < n; ++i) to[i] = NativeWord(from + size_t(i) * 3);
}

// The pixel at each of n byte offsets of row as opaque native words, each
// read as one word whose fourth byte is dropped (about three times as fast
// as byte by byte, and faster than the processor's gathers): the caller
// sees that the byte after every pixel read is still in the buffer.
void GatherWords(const uint8_t* row, const uint32_t* offsets, uint32_t* to, uint32_t n) {
  for (uint32_t x = 0; x < n; ++x) {
    uint32_t word;
    std::memcpy(&word, row + offsets[x], 4);
    to[x] = 0xFF000000u | word;
  }
}

// v as a whole number of device pixels, when it is one.
bool WholePixel(double v, int& out) {
  const double r = std::round(v);
  if (!(std::fabs(v - r) < 1e-6) || std::fabs(r) > platform::gfx::Image::kMaxSide) return false;
  out = static_cast<int>(r);
  return true;
}

// An opaque image whose pixel i along its one row (or column) holds i.
bool IndexStrip(platform::gfx::NativeImage& strip, int length, bool across) {
  if (!strip.Reset(across ? length : 1, across ? 1 : length, true)) return false;
  uint8_t* data = strip.data();
  const size_t step = across ? 4 : strip.stride();
  for (int i = 0; i < length; ++i) {
    const uint32_t word = 0xFF000000u | static_cast<uint32_t>(i);
    std::memcpy(data + size_t(i) * step, &word, 4);
  }
  strip.MarkDirty();
  return true;
}

// Which index each device pixel of a strip context shows: count pixels
// from first, step words apart.
bool ReadIndices(const uint32_t* words, size_t first, size_t step, int count, uint32_t limit,
                 std::vector<uint32_t>& out) {
  out.resize(size_t(count));
  for (int i = 0; i < count; ++i) {
    const uint32_t word = words[first + size_t(i) * step];
    if ((word >> 24) != 0xFF || (word & 0xFFFFFF) >= limit) return false;
    out[size_t(i)] = word & 0xFFFFFF;
  }
  return true;
}

// Whether r's edges fall on whole device pixels under t, which neither
// turns nor skews: an opaque picture drawn there then sets every device
// pixel under r and no other.
bool OnDeviceGrid(const platform::gfx::AffineTransform& t, const PPx::CGRect& r) {
  int unused = 0;
  return t.b == 0 && t.c == 0 && t.a > 0 && t.d != 0 && WholePixel(t.a * r.min_x() + t.tx, unused) &&
         WholePixel(t.a * r.max_x() + t.tx, unused) && WholePixel(t.d * r.min_y() + t.ty, unused) &&
         WholePixel(t.d * r.max_y() + t.ty, unused);
}

bool Within(const PPx::CGRect& inner, const PPx::CGRect& outer) {
  return inner.min_x() >= outer.min_x() && inner.max_x() <= outer.max_x() && inner.min_y() >= outer.min_y() &&
         inner.max_y() <= outer.max_y();
}

// Fills area but for hole, which lies inside it on whole device pixels:
// the bands around it meet on whole pixel lines, so each pixel is filled
// once and as the whole area's fill would have.
void FillAround(platform::gfx::Context& context, const PPx::CGRect& area, const PPx::CGRect& hole) {
  if (hole.IsEmpty()) {
    context.FillRect(area);
    return;
  }
  const PPx::CGRect bands[] = {
      {area.min_x(), area.min_y(), area.width(), hole.min_y() - area.min_y()},
      {area.min_x(), hole.max_y(), area.width(), area.max_y() - hole.max_y()},
      {area.min_x(), hole.min_y(), hole.min_x() - area.min_x(), hole.height()},
      {hole.max_x(), hole.min_y(), area.max_x() - hole.max_x(), hole.height()},
  };
  for (const PPx::CGRect& band : bands)
    if (!band.IsEmpty()) context.FillRect(band);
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
  platform::gfx::TapShownPicture(this, pixels, length, width, height);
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
  m_shown = pixels != nullptr && needed != 0 && needed <= length && width <= platform::gfx::Image::kMaxSide &&
            height <= platform::gfx::Image::kMaxSide;
  m_pictureTime = m_shownAt = m_playTime;
  // Converted once, when first drawn (straight into the drawn image's
  // pixels): a picture replaced before that costs nothing.
  m_pictureCurrent = m_scaledCurrent = false;
  // The next picture of a camera already shown changes only its rectangle:
  // the tiles and their names stay as drawn.
  if (m_fresh && m_shown && width == m_drawnWidth && height == m_drawnHeight && !m_drawnPicture.IsEmpty()) {
    SetNeedsDisplayInRect(m_drawnPicture);
  } else {
    SetNeedsDisplay();
  }
  return 0;
}

void CQVXVideoPlayView::SetUserName(const char* name, int length) {
  if (name == nullptr || length <= 0) {
    m_userName.clear();
  } else {
    m_userName.assign(name, static_cast<size_t>(length));
    while (!m_userName.empty() && m_userName.back() == '\0') m_userName.pop_back();
  }
  SetNeedsDisplay();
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

void CQVXVideoPlayView::SetCameras(std::vector<std::string> names) {
  if (names == m_cameras) return;
  m_cameras = std::move(names);
  SetNeedsDisplay();
}

void CQVXVideoPlayView::ClearPicture() {
  m_shown = false;
  SetNeedsDisplay();
}

bool CQVXVideoPlayView::ShowsPicture() const {
  return m_shown && m_playTime >= m_shownAt && int64_t{m_playTime} - int64_t{m_pictureTime} < kStaleMs;
}

void CQVXVideoPlayView::SetPictureTime(uint32_t ms) {
  m_pictureTime = ms;
  if (ShowsPicture() != m_fresh) SetNeedsDisplay();
}

void CQVXVideoPlayView::SetPlayTime(uint32_t ms) {
  m_playTime = ms;
  if (ShowsPicture() != m_fresh) SetNeedsDisplay();
}

std::vector<std::string> CQVXVideoPlayView::TileNames(size_t& big) const {
  std::vector<std::string> names = m_cameras;
  big = names.size();
  for (size_t i = 0; i < names.size(); ++i)
    if (!m_userName.empty() && names[i] == m_userName) big = i;
  // A speaker the cameras do not list (or a picture of no one named)
  // still gets the large tile.
  if (big == names.size() && (!m_userName.empty() || ShowsPicture() || names.empty())) names.push_back(m_userName);
  if (big == names.size()) big = 0;
  return names;
}

CQVXVideoPlayView::Strip CQVXVideoPlayView::LayOutStrip(double width, double height, size_t count, size_t big) {
  Strip out;
  out.tiles.resize(count);
  out.labels.resize(count);
  if (count == 0 || width <= 2 * kMargin || height <= 2 * kMargin + kLabelHeight) return out;
  if (big >= count) big = 0;
  auto place = [&](size_t i, double x, double y, double w, double h) {
    out.tiles[i] = PPx::CGRect(std::round(x), std::round(y), std::round(std::max(0.0, w)), std::round(std::max(0.0, h)));
    out.labels[i] = PPx::CGRect(out.tiles[i].x(), out.tiles[i].max_y(), out.tiles[i].width(), kLabelHeight);
  };
  const size_t others = count - 1;
  if (others == 0) {
    place(big, kMargin, kMargin, width - 2 * kMargin, height - 2 * kMargin - kLabelHeight);
    return out;
  }
  const double n = static_cast<double>(others);
  if (width > 2.2 * height) {
    // Wide: the others stacked in a column on the right.
    const double column = std::clamp(width * 0.2, 60.0, 240.0);
    const double room = (height - 2 * kMargin - (n - 1) * kGap) / n - kLabelHeight;
    const double tile_h = std::max(0.0, std::min(column * 9 / 16, room));
    double y = kMargin;
    for (size_t i = 0, k = 0; i < count; ++i) {
      if (i == big) continue;
      place(i, width - kMargin - column, y, column, tile_h);
      y += tile_h + kLabelHeight + kGap;
      ++k;
    }
    place(big, kMargin, kMargin, width - 3 * kMargin - column, height - 2 * kMargin - kLabelHeight);
    return out;
  }
  // The others in a row along the bottom, as wide as their shape wants.
  const double row_h = std::clamp(height * 0.15, 36.0, 64.0);
  const double tile_w = std::min(row_h * 16 / 9, (width - 2 * kMargin - (n - 1) * kGap) / n);
  const double row_y = height - kMargin - kLabelHeight - row_h;
  double x = (width - (n * tile_w + (n - 1) * kGap)) / 2;
  for (size_t i = 0; i < count; ++i) {
    if (i == big) continue;
    place(i, x, row_y, tile_w, row_h);
    x += tile_w + kGap;
  }
  place(big, kMargin, kMargin, width - 2 * kMargin, row_y - kGap - kLabelHeight - kMargin);
  return out;
}

PPx::CGRect CQVXVideoPlayView::FitPicture(const PPx::CGRect& tile, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || tile.width() <= 0 || tile.height() <= 0) return PPx::CGRect();
  const double aspect = double(width) / double(height);
  double w = tile.width(), h = w / aspect;
  if (h > tile.height()) h = tile.height(), w = h * aspect;
  w = std::max(1.0, std::round(w));
  h = std::max(1.0, std::round(h));
  return PPx::CGRect(std::round(tile.x() + (tile.width() - w) / 2), std::round(tile.y() + (tile.height() - h) / 2), w,
                     h);
}

PPx::CGRect CQVXVideoPlayView::InView(const PPx::CGRect& local, const PPx::CGRect& r) const {
  if (IsFlipped()) return PPx::CGRect(local.x() + r.x(), local.y() + r.y(), r.width(), r.height());
  return PPx::CGRect(local.x() + r.x(), local.max_y() - r.y() - r.height(), r.width(), r.height());
}

void CQVXVideoPlayView::DrawLabel(platform::gfx::Context& context, const PPx::CGRect& box, const std::string& name) {
  if (name.empty()) return;
  const std::string label = TagLabel(name, box.width() - 4);
  if (label.empty()) return;
  const double w = platform::gfx::TextMeasurer::Current().Width(label, TagFont());
  // The baseline a little under the box's middle, either way up.
  const double baseline = IsFlipped() ? box.y() + box.height() / 2 + 4 : box.y() + box.height() / 2 - 4;
  context.DrawText(label, {std::round(box.x() + (box.width() - w) / 2), baseline}, TagFont(), kLabelColour);
}

PPx::CGRect CQVXVideoPlayView::NameTagRect(const PPx::CGRect& box, const std::string& name, std::string& label,
                                           double& middle) const {
  label = name.empty() ? std::string() : TagLabel(name, box.width() - 2 * kTagCap);
  if (label.empty()) return PPx::CGRect();
  middle = std::min(std::ceil(platform::gfx::TextMeasurer::Current().Width(label, TagFont())),
                    std::max(0.0, box.width() - 2 * kTagCap));
  // The strip hangs from the box's top, either way up, over the line and
  // the margin (or gap) under it, clear of every tile.
  const double y = IsFlipped() ? box.y() : box.max_y() - kTagHeight;
  return PPx::CGRect(box.x(), y, middle + 2 * kTagCap, kTagHeight);
}

void CQVXVideoPlayView::DrawNameTag(platform::gfx::Context& context, const PPx::CGRect& strip, const std::string& label,
                                    double middle) {
  if (strip.IsEmpty()) return;
  if (!m_tagImagesLoaded) {
    for (int i = 0; i < 3; ++i) m_tagImages[i] = CreatePNGImage(kTagImageNames[i]);
    m_tagImagesLoaded = true;
  }
  platform::gfx::ImageDraw how;
  how.smooth = false;
  const PPx::CGRect pieces[3] = {PPx::CGRect(strip.x(), strip.y(), kTagCap, kTagHeight),
                                 PPx::CGRect(strip.x() + kTagCap, strip.y(), middle, kTagHeight),
                                 PPx::CGRect(strip.x() + kTagCap + middle, strip.y(), kTagCap, kTagHeight)};
  for (int i = 0; i < 3; ++i)
    if (!m_tagImages[i].empty() && pieces[i].width() > 0) context.DrawImage(pieces[i], m_tagImages[i], how);
  const double baseline = IsFlipped() ? strip.max_y() - 6 : strip.y() + 6;
  context.DrawText(label, {strip.x() + kTagCap, baseline}, TagFont(), kLabelColour);
}

void CQVXVideoPlayView::DoControlDraw(platform::gfx::Context& context) {
  if (IsHidden()) return;
  const PPx::CGRect local = GetLocalFrame();
  size_t big = 0;
  const std::vector<std::string> names = TileNames(big);
  const Strip strip = LayOutStrip(local.width(), local.height(), names.size(), big);
  m_fresh = ShowsPicture();
  m_drawnPicture = PPx::CGRect();
  // A picture on the pixel grid covers its place whole: the backdrop and
  // its tile are filled around it, not under it too (a camera's every
  // picture redraws that place, and the two fills wrote each of its pixels
  // twice more).
  PPx::CGRect hole;
  if (m_fresh && big < names.size()) {
    const PPx::CGRect tile = InView(local, strip.tiles[big]);
    const PPx::CGRect rect = FitPicture(tile, m_width, m_height);
    if (!rect.IsEmpty() && Within(rect, tile) && Within(tile, local) && OnDeviceGrid(context.CurrentTransform(), rect))
      hole = rect;
  }
  context.SetFillColor(kBackdropColour);
  FillAround(context, local, hole);
  // Laying out a name costs more than the picture: names outside what is
  // redrawn are left as they are (their glyphs stay inside their boxes).
  const PPx::CGRect clip = context.ClipBoundingBox();
  auto label = [&](const PPx::CGRect& box, const std::string& name) {
    if (box.Intersects(clip)) DrawLabel(context, box, name);
  };
  for (size_t i = 0; i < names.size(); ++i) {
    const PPx::CGRect tile = InView(local, strip.tiles[i]);
    if (tile.width() <= 0 || tile.height() <= 0) continue;
    context.SetFillColor(kTileColour);
    if (i == big)
      FillAround(context, tile, hole);
    else
      context.FillRect(tile);
    // The picture's owner gets a name tag instead, drawn after the picture.
    const bool tagged = i == big && m_fresh;
    if (!tagged) label(InView(local, strip.labels[i]), names[i]);
    if (i != big || !m_fresh) {
      // A plain tile: the name in its middle.
      label(tile, names[i]);
      continue;
    }
    const PPx::CGRect rect = FitPicture(tile, m_width, m_height);
    // Laid out only when the widest strip it could be is redrawn.
    const PPx::CGRect tagBox = InView(local, strip.labels[i]);
    const PPx::CGRect tagBound(tagBox.x(), IsFlipped() ? tagBox.y() : tagBox.max_y() - kTagHeight, tagBox.width(),
                               kTagHeight);
    std::string tagLabel;
    double tagMiddle = 0;
    PPx::CGRect tagStrip;
    if (tagBound.Intersects(clip)) tagStrip = NameTagRect(tagBox, names[i], tagLabel, tagMiddle);
    const bool tagShown = tagStrip.Intersects(clip);
    if (rect.width() <= 0 || rect.height() <= 0) {
      if (tagShown) DrawNameTag(context, tagStrip, tagLabel, tagMiddle);
      continue;
    }
    m_drawnPicture = rect;
    m_drawnWidth = m_width;
    m_drawnHeight = m_height;
    bool drawn = DrawPrescaled(context, rect);
    if (!drawn) {
      if (!m_pictureCurrent) m_pictureCurrent = ConvertPicture();
      platform::gfx::ImageDraw how;
      how.smooth = false;  // no interpolation
      if (m_pictureCurrent) context.DrawImage(rect, m_picture.image(), how);
      drawn = m_pictureCurrent;
    }
    if (!drawn && !hole.IsEmpty()) {
      // No picture after all: its place as the tile would have been.
      context.SetFillColor(kTileColour);
      context.FillRect(hole);
    }
    if (tagShown) DrawNameTag(context, tagStrip, tagLabel, tagMiddle);
  }
}

bool CQVXVideoPlayView::ConvertPicture() {
  const int w = static_cast<int>(m_width), h = static_cast<int>(m_height);
  if (!m_picture.Reset(w, h, true) ||
      libyuv::RGB24ToARGB(m_pixels, w * 3, m_picture.data(), static_cast<int>(m_picture.stride()), w, h) != 0) {
    return false;
  }
  m_picture.MarkDirty();
  return true;
}

bool CQVXVideoPlayView::Prescale(uint8_t* base, size_t toStride, uint32_t rowWords) {
  const size_t fromStride = size_t(m_width) * 3;
  // The picture has mostly left the caches since it came (the decoder
  // writes past them), and scaled down its rows are read pages apart, where
  // the processor does not read ahead: each row is asked for two rows
  // before it is read (three times faster from memory). In line: a
  // function doing only this would be found to do nothing and its calls
  // dropped.
  for (size_t y = 0; y < m_rows.size(); ++y) {
    for (size_t ahead = y == 0 ? 0 : 2; ahead <= 2; ++ahead) {
      const size_t r = y + ahead;
      if (r >= m_rows.size() || (r > 0 && m_rows[r] == m_rows[r - 1])) continue;
      const uint8_t* row = m_pixels + m_rows[r] * fromStride;
      for (size_t b = 0; b < fromStride; b += 64) __builtin_prefetch(row + b);
    }
    uint8_t* out = base + y * toStride;
    if (y > 0 && m_rows[y] == m_rows[y - 1]) {
      std::memcpy(out, out - toStride, size_t(rowWords) * 4);
      continue;
    }
    const uint8_t* in = m_pixels + m_rows[y] * fromStride;
    uint32_t* words = reinterpret_cast<uint32_t*>(out);
    if (!m_columnBytes.empty()) {
      // A word read at the row's last pixel takes one byte after it: only
      // the last row can end the buffer there, and its last columns then
      // go byte by byte.
      uint32_t whole = rowWords;
      if (size_t(in - m_pixels) + fromStride >= m_length)
        while (whole > 0 && m_columnBytes[whole - 1] + 3 >= fromStride) --whole;
      GatherWords(in, m_columnBytes.data(), words, whole);
      for (uint32_t x = whole; x < rowWords; ++x) words[x] = NativeWord(in + m_columnBytes[x]);
      continue;
    }
    for (const SampleRun& run : m_runs) {
      const uint8_t* from = in + size_t(run.from) * 3;
      uint32_t* to = words + run.to;
      if (run.count == 0) {
        std::fill_n(to, run.repeat, NativeWord(from));
        continue;
      }
      // A run's last block may spill into the next run's place, which
      // that run then writes: fewer pixels go one at a time.
      const uint32_t whole = (run.count + 15) & ~15u;
      const bool spill = run.from + whole <= m_width && run.to + whole <= rowWords;
      WordsFromPixels(from, to, spill ? whole : run.count);
    }
  }
  return true;
}

// The samples are read off the drawing routine itself: an index strip
// drawn without interpolation into a one-pixel strip at the same device
// place. Its columns depend only on the transform's x terms and the
// rectangle's x extent, its rows only on the y ones, so the prescaled
// pixels equal what drawing the picture scaled would give.
bool CQVXVideoPlayView::MeasureSamples(const platform::gfx::AffineTransform& transform, const PPx::CGRect& rect,
                                       int x0, int x1, int y0, int y1) {
  using platform::gfx::BitmapContext;
  platform::gfx::NativeImage strip;
  platform::gfx::ImageDraw how;
  how.smooth = false;
  const int w = static_cast<int>(m_width), h = static_cast<int>(m_height);
  std::vector<uint32_t> columns;
  if (!IndexStrip(strip, w, true)) return false;
  {
    BitmapContext across(x1, 1, BitmapContext::Origin::kTopLeft);
    if (across.width() != x1) return false;
    // The rectangle's middle row lands on device row 0.
    across.ConcatTransform({transform.a, 0, 0, transform.d, transform.tx,
                            0.5 - transform.d * (rect.y() + rect.height() / 2)});
    across.DrawImage(rect, strip.image(), how);
    if (!ReadIndices(across.Words(), size_t(x0), 1, x1 - x0, uint32_t(w), columns)) return false;
  }
  if (!IndexStrip(strip, h, false)) return false;
  BitmapContext down(1, y1, BitmapContext::Origin::kTopLeft);
  if (down.height() != y1) return false;
  down.ConcatTransform({transform.a, 0, 0, transform.d, 0.5 - transform.a * (rect.x() + rect.width() / 2),
                        transform.ty});
  down.DrawImage(rect, strip.image(), how);
  if (!ReadIndices(down.Words(), size_t(y0) * down.words_per_row(), down.words_per_row(), y1 - y0, uint32_t(h),
                   m_rows)) {
    return false;
  }
  // Columns taken in order make runs converted together; a column shown
  // several times over is one run repeated.
  m_runs.clear();
  for (uint32_t x = 0; x < columns.size();) {
    uint32_t n = 1;
    if (x + 1 < columns.size() && columns[x + 1] == columns[x]) {
      while (x + n < columns.size() && columns[x + n] == columns[x]) ++n;
      m_runs.push_back({x, columns[x], 0, n});
    } else {
      while (x + n < columns.size() && columns[x + n] == columns[x] + n) ++n;
      m_runs.push_back({x, columns[x], n, 0});
    }
    x += n;
  }
  // Scaled down, runs are a pixel or two long: a pixel at a time from where
  // each column samples goes faster than run by run.
  m_columnBytes.clear();
  if (m_runs.size() * 4 > columns.size()) {
    m_columnBytes.reserve(columns.size());
    for (uint32_t c : columns) m_columnBytes.push_back(c * 3);
  }
  return true;
}

bool CQVXVideoPlayView::DrawPrescaled(platform::gfx::Context& context, const PPx::CGRect& rect) {
  const platform::gfx::AffineTransform t = context.CurrentTransform();
  int x0 = 0, x1 = 0, ya = 0, yb = 0;
  const bool grid = t.b == 0 && t.c == 0 && t.a > 0 && t.d != 0 && WholePixel(t.a * rect.min_x() + t.tx, x0) &&
                    WholePixel(t.a * rect.max_x() + t.tx, x1) && WholePixel(t.d * rect.min_y() + t.ty, ya) &&
                    WholePixel(t.d * rect.max_y() + t.ty, yb);
  const int y0 = std::min(ya, yb), y1 = std::max(ya, yb);
  const int dw = x1 - x0, dh = y1 - y0;
  // Off the device pixel grid, outside the device's positive quarter or
  // not scaled: drawn as it is, and the next pictures are not prescaled.
  if (!grid || x0 < 0 || y0 < 0 || dw < 1 || dh < 1 || (uint32_t(dw) == m_width && uint32_t(dh) == m_height)) {
    m_scaledFromWidth = m_scaledFromHeight = 0;
    // Drawn as it is onto whole pixels of a bitmap: converted into them.
    auto* bitmap = grid ? dynamic_cast<platform::gfx::BitmapContext*>(&context) : nullptr;
    if (bitmap == nullptr || m_pictureCurrent || uint32_t(dw) != m_width || uint32_t(dh) != m_height) return false;
    const platform::gfx::PixelBox box{x0, y0, x1, y1};
    size_t stride = 0;
    uint32_t* words = bitmap->OpaqueTarget(box, stride);
    if (words == nullptr || libyuv::RGB24ToARGB(m_pixels, dw * 3, reinterpret_cast<uint8_t*>(words),
                                                static_cast<int>(stride * 4), dw, dh) != 0) {
      return false;
    }
    bitmap->WroteOpaque(box);
    return true;
  }
  const bool sameGeometry = m_scaledFromWidth == m_width && m_scaledFromHeight == m_height &&
                            t == m_scaledTransform && rect == m_scaledRect;
  if (!sameGeometry) {
    m_scaledCurrent = false;
    m_scaledFromWidth = m_scaledFromHeight = 0;
    if (!MeasureSamples(t, rect, x0, x1, y0, y1) || !m_scaled.Reset(dw, dh, true)) return false;
    m_scaledTransform = t;
    m_scaledRect = rect;
    m_scaledFromWidth = m_width;
    m_scaledFromHeight = m_height;
  }
  // The pixels are still the ones of the last DisplayView. Where drawing
  // the prescaled picture would be a plain copy into a bitmap, a picture
  // not prescaled yet is converted straight into it: its pixels go through
  // memory once, not again through m_scaled. Drawn again, it is converted
  // again (from pixels that are in cache by then).
  if (!m_scaledCurrent && !m_scaled.empty()) {
    if (auto* bitmap = dynamic_cast<platform::gfx::BitmapContext*>(&context)) {
      const platform::gfx::PixelBox box{x0, y0, x1, y1};
      size_t stride = 0;
      if (uint32_t* words = bitmap->OpaqueTarget(box, stride)) {
        Prescale(reinterpret_cast<uint8_t*>(words), stride * 4, uint32_t(dw));
        bitmap->WroteOpaque(box);
        return true;
      }
    }
    m_scaledCurrent = Prescale(m_scaled.data(), m_scaled.stride(), uint32_t(m_scaled.width()));
    if (m_scaledCurrent) m_scaled.MarkDirty();
  }
  if (!m_scaledCurrent) return false;
  // One device pixel a pixel: a plain copy.
  platform::gfx::ImageDraw how;
  how.smooth = false;
  context.DrawImage(rect, m_scaled.image(), how);
  return true;
}
