#include "tools/mkswf/swf_writer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace mkswf {
namespace {

// Bits most significant first, as the format packs them.
class Bits {
 public:
  void Unsigned(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits_.push_back(((v >> i) & 1) != 0);
  }
  void Signed(int32_t v, int n) { Unsigned(static_cast<uint32_t>(v) & ((n >= 32) ? ~0u : ((1u << n) - 1)), n); }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out((bits_.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits_.size(); ++i)
      if (bits_[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return out;
  }

 private:
  std::vector<bool> bits_;
};

// Bits a signed field needs for every value given (at least 1).
int SignedBits(std::initializer_list<int32_t> values) {
  int n = 1;
  for (const int32_t v : values)
    while (!(v >= -(int64_t(1) << (n - 1)) && v < (int64_t(1) << (n - 1)))) ++n;
  return n;
}

std::vector<uint8_t> RectBytes(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  Bits b;
  const int n = SignedBits({xmin, xmax, ymin, ymax});
  b.Unsigned(static_cast<uint32_t>(n), 5);
  for (const int32_t v : {xmin, xmax, ymin, ymax}) b.Signed(v, n);
  return b.Bytes();
}

void U16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void U32(std::vector<uint8_t>& out, uint32_t v) {
  U16(out, v & 0xffff);
  U16(out, v >> 16);
}

}  // namespace

SwfWriter::SwfWriter(uint8_t version, int width, int height, double fps)
    : version_(version), width_(width), height_(height),
      rate_(static_cast<uint16_t>(std::clamp(std::lround(fps * 256), 1l, 65535l))) {}

void SwfWriter::Tag(uint16_t code, std::span<const uint8_t> body) {
  if (body.size() < 0x3f) {
    U16(tags_, (uint32_t(code) << 6) | uint32_t(body.size()));
  } else {
    U16(tags_, (uint32_t(code) << 6) | 0x3f);
    U32(tags_, static_cast<uint32_t>(body.size()));
  }
  tags_.insert(tags_.end(), body.begin(), body.end());
}

void SwfWriter::SetBackgroundColor(Rgb c) {
  const uint8_t body[] = {c.r, c.g, c.b};
  Tag(9, body);
}

void SwfWriter::DefineShape(uint16_t id, std::span<const Box> boxes, Rgb fill) {
  std::vector<uint8_t> body;
  U16(body, id);
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    x0 = i == 0 ? b.x : std::min(x0, b.x);
    y0 = i == 0 ? b.y : std::min(y0, b.y);
    x1 = i == 0 ? b.x + b.width : std::max(x1, b.x + b.width);
    y1 = i == 0 ? b.y + b.height : std::max(y1, b.y + b.height);
  }
  const std::vector<uint8_t> bounds = RectBytes(x0, x1, y0, y1);
  body.insert(body.end(), bounds.begin(), bounds.end());
  // One solid fill style, no line styles.
  body.insert(body.end(), {1, 0x00, fill.r, fill.g, fill.b, 0});
  Bits s;
  s.Unsigned(1, 4);  // fill index bits
  s.Unsigned(0, 4);  // line index bits
  for (const Box& b : boxes) {
    // Style change: fill 0 and a move to the box's corner.
    s.Unsigned(0b000011, 6);
    const int mn = SignedBits({b.x, b.y});
    s.Unsigned(static_cast<uint32_t>(mn), 5);
    s.Signed(b.x, mn);
    s.Signed(b.y, mn);
    s.Unsigned(1, 1);
    const int32_t edges[4][2] = {{b.width, 0}, {0, b.height}, {-b.width, 0}, {0, -b.height}};
    for (const auto& e : edges) {
      const bool vertical = e[0] == 0;
      const int n = std::max(2, SignedBits({vertical ? e[1] : e[0]}));
      s.Unsigned(0b11, 2);  // an edge, straight
      s.Unsigned(static_cast<uint32_t>(n - 2), 4);
      s.Unsigned(0, 1);  // not general: one axis
      s.Unsigned(vertical ? 1 : 0, 1);
      s.Signed(vertical ? e[1] : e[0], n);
    }
  }
  s.Unsigned(0, 6);  // end of shape
  const std::vector<uint8_t> records = s.Bytes();
  body.insert(body.end(), records.begin(), records.end());
  Tag(2, body);
}

void SwfWriter::PlaceObject2(uint16_t depth, uint16_t id) {
  std::vector<uint8_t> body{0x02};  // has a character
  U16(body, depth);
  U16(body, id);
  Tag(26, body);
}

void SwfWriter::RemoveObject2(uint16_t depth) {
  std::vector<uint8_t> body;
  U16(body, depth);
  Tag(28, body);
}

void SwfWriter::DoAction(std::span<const uint8_t> actions) {
  std::vector<uint8_t> body(actions.begin(), actions.end());
  body.push_back(0);
  Tag(12, body);
}

void SwfWriter::ShowFrame() {
  Tag(1, {});
  ++frames_;
}

std::vector<uint8_t> SwfWriter::Finish() const {
  std::vector<uint8_t> head = RectBytes(0, width_ * 20, 0, height_ * 20);
  U16(head, rate_);
  U16(head, frames_);
  std::vector<uint8_t> out{'F', 'W', 'S', version_};
  const size_t length = 8 + head.size() + tags_.size() + 2;
  U32(out, static_cast<uint32_t>(length));
  out.insert(out.end(), head.begin(), head.end());
  out.insert(out.end(), tags_.begin(), tags_.end());
  U16(out, 0);  // end tag
  return out;
}

namespace {

// Segments a..g of a digit: column, row, horizontal.
struct Segment {
  int col, row;
  bool horizontal;
};
constexpr Segment kSegments[7] = {{0, 0, true}, {1, 0, false}, {1, 1, false}, {0, 2, true},
                                  {0, 1, false}, {0, 0, false}, {0, 1, true}};
constexpr const char* kDigits[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};

void DigitBoxes(int digit, int ox, int oy, std::vector<Box>& out) {
  constexpr int kLength = 60, kThick = 12;
  for (const char* s = kDigits[digit]; *s; ++s) {
    const Segment& g = kSegments[*s - 'a'];
    const int x = ox + g.col * kLength, y = oy + g.row * kLength;
    const Box px = g.horizontal ? Box{x, y, kLength + kThick, kThick} : Box{x, y, kThick, kLength + kThick};
    out.push_back(Box{px.x * 20, px.y * 20, px.width * 20, px.height * 20});
  }
}

}  // namespace

MarkerBox CountingMarker(int frame, int height) { return MarkerBox{frame * 6, height - 20, 6, 20}; }

std::vector<uint8_t> IdleScriptCode() {
  return {0x01, 0x00, 0x00, 0x00,  // lazy initialisation
          0x00,                    // no name
          0x10, 0x00, 0x2e, 0x00,  // version 46.16
          0, 0, 0, 0, 0, 0, 0,     // constant pools, all empty
          0x01, 0, 0, 0, 0,        // one method: no parameters, any return, no name, no flags
          0x00, 0x00,              // no metadata, no classes
          0x01, 0x00, 0x00,        // one script: method 0, no traits
          // its body: stack 1, locals 1, scopes 0..1, getlocal0 pushscope returnvoid
          0x01, 0x00, 0x01, 0x01, 0x00, 0x01, 0x03, 0xd0, 0x30, 0x47, 0x00, 0x00};
}

std::vector<uint8_t> CountingMovie(int frames, double fps, int width, int height, bool script3) {
  SwfWriter w(script3 ? 9 : 6, width, height, fps);
  if (script3) {
    const uint8_t attributes[] = {0x08, 0, 0, 0};  // ActionScript 3
    w.Tag(69, attributes);
    w.Tag(82, IdleScriptCode());
  }
  w.SetBackgroundColor({0, 0, 128});
  for (int f = 0; f < frames; ++f) {
    std::vector<Box> boxes;
    const std::string number = std::to_string(f);
    for (size_t i = 0; i < number.size(); ++i) DigitBoxes(number[i] - '0', 80 + int(i) * 100, 40, boxes);
    const MarkerBox m = CountingMarker(f, height);
    boxes.push_back(Box{m.x * 20, m.y * 20, m.width * 20, m.height * 20});
    if (f > 0) w.RemoveObject2(1);
    w.DefineShape(static_cast<uint16_t>(f + 1), boxes, {255, 255, 255});
    w.PlaceObject2(1, static_cast<uint16_t>(f + 1));
    w.ShowFrame();
  }
  return w.Finish();
}

}  // namespace mkswf
