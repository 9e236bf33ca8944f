#include "tools/mkswf/swf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

static std::vector<uint8_t> CountingMovieWith(int frames, double fps, int width, int height, bool script3,
                                              const std::function<std::vector<uint8_t>(int)>& frame_actions);

std::vector<uint8_t> CountingMovie(int frames, double fps, int width, int height, bool script3) {
  return CountingMovieWith(frames, fps, width, height, script3, nullptr);
}

std::vector<uint8_t> CountingMovieWithActions(int frames, double fps,
                                              const std::function<std::vector<uint8_t>(int)>& frame_actions) {
  return CountingMovieWith(frames, fps, 320, 240, false, frame_actions);
}

static std::vector<uint8_t> CountingMovieWith(int frames, double fps, int width, int height, bool script3,
                                              const std::function<std::vector<uint8_t>(int)>& frame_actions) {
  SwfWriter w(script3 ? 9 : 6, width, height, fps);
  if (script3) {
    const uint8_t attributes[] = {0x08, 0, 0, 0};  // ActionScript 3
    w.Tag(69, attributes);
    w.Tag(82, IdleScriptCode());
  }
  w.SetBackgroundColor({0, 0, 128});
  for (int f = 0; f < frames; ++f) {
    if (frame_actions) {
      if (const std::vector<uint8_t> a = frame_actions(f); !a.empty()) w.DoAction(a);
    }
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

namespace mkswf {
namespace {

void PushString(std::vector<uint8_t>& push, const std::string& t) {
  push.push_back(0x00);
  push.insert(push.end(), t.begin(), t.end());
  push.push_back(0);
}

void PushInt(std::vector<uint8_t>& push, int32_t v) {
  push.push_back(0x07);
  U32(push, static_cast<uint32_t>(v));
}

// ActionPush of the values given (typed, as the format writes them).
void Push(std::vector<uint8_t>& out, const std::vector<uint8_t>& values) {
  out.push_back(0x96);
  U16(out, static_cast<uint32_t>(values.size()));
  out.insert(out.end(), values.begin(), values.end());
}

// A branch (ActionJump 0x99 or ActionIf 0x9d) from the end of out to the
// action at target.
void Branch(std::vector<uint8_t>& out, uint8_t action, size_t target) {
  out.insert(out.end(), {action, 0x02, 0x00});
  const int32_t offset = int32_t(target) - int32_t(out.size() + 2);
  U16(out, static_cast<uint32_t>(offset) & 0xffff);
}

constexpr int kListLength = 1000;

// a = [a, null, ... null]: the name, the last list, the nulls, their count,
// ActionInitArray, ActionSetVariable.
void NextList(std::vector<uint8_t>& out) {
  std::vector<uint8_t> values;
  PushString(values, "a");
  PushString(values, "a");
  Push(out, values);
  out.push_back(0x1c);  // ActionGetVariable
  values.clear();
  values.resize(kListLength, 0x02);  // null
  PushInt(values, kListLength + 1);
  Push(out, values);
  out.insert(out.end(), {0x42, 0x1d});  // ActionInitArray, ActionSetVariable
}

void U30(std::vector<uint8_t>& out, uint32_t v) {
  do {
    const uint8_t b = v & 0x7f;
    v >>= 7;
    out.push_back(v != 0 ? (b | 0x80) : b);
  } while (v != 0);
}

// The DoABC body of a script run at once whose one method makes lists of
// 1000 nulls without end, each holding the last: getlocal0 pushscope
// pushnull setlocal1, then label getlocal1 pushnull x 1000 newarray
// 1001 setlocal1 and a jump back to the label.
std::vector<uint8_t> EndlessListsCode() {
  std::vector<uint8_t> code = {0xd0, 0x30, 0x20, 0xd5};
  const size_t label = code.size();
  code.insert(code.end(), {0x09, 0xd1});
  code.resize(code.size() + kListLength, 0x20);
  code.push_back(0x56);
  U30(code, kListLength + 1);
  code.push_back(0xd5);
  code.push_back(0x10);
  const int32_t offset = int32_t(label) - int32_t(code.size() + 3);
  for (int i = 0; i < 3; ++i) code.push_back(uint8_t(uint32_t(offset) >> (8 * i)));
  code.push_back(0x47);                                         // returnvoid, never reached
  std::vector<uint8_t> abc = {0x00, 0x00, 0x00, 0x00,           // flags: run at once
                              0x00,                             // no name
                              0x10, 0x00, 0x2e, 0x00,           // version 46.16
                              0,    0,    0,    0,    0, 0, 0,  // constant pools, all empty
                              0x01, 0,    0,    0,    0,        // one method
                              0x00, 0x00,                       // no metadata, no classes
                              0x01, 0x00, 0x00};                // one script: method 0, no traits
  abc.insert(abc.end(), {0x01, 0x00});                          // one body, of method 0
  U30(abc, kListLength + 2);                                    // stack
  abc.insert(abc.end(), {0x02, 0x00, 0x01});                    // locals, scopes 0..1
  U30(abc, static_cast<uint32_t>(code.size()));
  abc.insert(abc.end(), code.begin(), code.end());
  abc.insert(abc.end(), {0x00, 0x00});  // no exceptions, no traits
  return abc;
}

// One script, run at once, that throws the text "thrown at start":
// getlocal0, pushscope, pushstring, throw.
std::vector<uint8_t> ThrowingCode() {
  const std::string text = "thrown at start";
  std::vector<uint8_t> abc = {0x00, 0x00, 0x00, 0x00,  // flags: run at once
                              0x00,                    // no name
                              0x10, 0x00, 0x2e, 0x00,  // version 46.16
                              0,    0,    0};          // no ints, uints or doubles
  U30(abc, 2);                                         // one string
  U30(abc, static_cast<uint32_t>(text.size()));
  abc.insert(abc.end(), text.begin(), text.end());
  abc.insert(abc.end(), {0, 0, 0});           // no namespaces, sets or multinames
  abc.insert(abc.end(), {0x01, 0, 0, 0, 0});  // one method
  abc.insert(abc.end(), {0x00, 0x00});        // no metadata, no classes
  abc.insert(abc.end(), {0x01, 0x00, 0x00});  // one script: method 0, no traits
  // its body: stack 2, locals 1, scopes 0..1
  abc.insert(abc.end(), {0x01, 0x00, 0x02, 0x01, 0x00, 0x01, 0x05, 0xd0, 0x30, 0x2c, 0x01, 0x03, 0x00, 0x00});
  return abc;
}

uint32_t Adler32(std::span<const uint8_t> bytes) {
  uint32_t a = 1, b = 0;
  for (const uint8_t c : bytes) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// A zlib stream of stored blocks: the bytes as they are.
std::vector<uint8_t> Stored(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out{0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(bytes.size() - at, 65535);
    out.push_back(at + n == bytes.size() ? 1 : 0);
    U16(out, static_cast<uint32_t>(n));
    U16(out, static_cast<uint32_t>(~n & 0xffff));
    out.insert(out.end(), bytes.begin() + long(at), bytes.begin() + long(at + n));
    at += n;
  } while (at < bytes.size());
  const uint32_t adler = Adler32(bytes);
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(adler >> (8 * i)));
  return out;
}

std::vector<uint8_t> PaddedTo(std::vector<uint8_t> movie, size_t length) {
  // The end tag's two bytes, then an unknown tag's long header of six.
  if (movie.size() + 6 > length) return {};
  const size_t pad = length - movie.size() - 6;
  std::vector<uint8_t> tag;
  U16(tag, (uint32_t(253) << 6) | 0x3f);
  U32(tag, static_cast<uint32_t>(pad));
  tag.resize(tag.size() + pad, 0);
  movie.insert(movie.end() - 2, tag.begin(), tag.end());
  movie[4] = uint8_t(length), movie[5] = uint8_t(length >> 8), movie[6] = uint8_t(length >> 16),
  movie[7] = uint8_t(length >> 24);
  return movie;
}

}  // namespace

namespace actions {

std::vector<uint8_t> ExternalCall(const std::string& name, const std::string& argument) {
  // The arguments last first, their count, the object, the method's name,
  // ActionCallMethod, and its result popped.
  std::vector<uint8_t> values;
  PushString(values, argument);
  PushString(values, name);
  PushInt(values, 2);
  PushString(values, "ExternalInterface");
  std::vector<uint8_t> out;
  Push(out, values);
  out.push_back(0x1c);  // ActionGetVariable
  values.clear();
  PushString(values, "call");
  Push(out, values);
  out.insert(out.end(), {0x52, 0x17});  // ActionCallMethod, ActionPop
  return out;
}

namespace {
// ExternalInterface.call with the arguments already pushed (count of
// them, name first to be pushed last by the caller's order): the name,
// the count with it, the object, its method, and the result popped.
void CallExternal(std::vector<uint8_t>& out, const std::string& name, int count) {
  std::vector<uint8_t> values;
  PushString(values, name);
  PushInt(values, count + 1);
  PushString(values, "ExternalInterface");
  Push(out, values);
  out.push_back(0x1c);  // ActionGetVariable
  values.clear();
  PushString(values, "call");
  Push(out, values);
  out.insert(out.end(), {0x52, 0x17});  // ActionCallMethod, ActionPop
}
}  // namespace

std::vector<uint8_t> ExternalCallNumbers(const std::string& name, const std::vector<double>& numbers) {
  // Last first; a double is written as its high 32 bits, then its low.
  std::vector<uint8_t> values;
  for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
    uint64_t bits = 0;
    std::memcpy(&bits, &*it, 8);
    values.push_back(0x06);
    U32(values, static_cast<uint32_t>(bits >> 32));
    U32(values, static_cast<uint32_t>(bits));
  }
  std::vector<uint8_t> out;
  if (!values.empty()) Push(out, values);
  CallExternal(out, name, static_cast<int>(numbers.size()));
  return out;
}

std::vector<uint8_t> ExternalCallLongText(const std::string& name, int doublings) {
  // s = "9"; then s = s + s, doublings times; then the call with s, s.
  std::vector<uint8_t> out, values;
  PushString(values, "s");
  PushString(values, "9");
  Push(out, values);
  out.push_back(0x1d);  // ActionSetVariable
  for (int i = 0; i < doublings; ++i) {
    values.clear();
    PushString(values, "s");
    PushString(values, "s");
    Push(out, values);
    out.push_back(0x1c);
    values.clear();
    PushString(values, "s");
    Push(out, values);
    out.insert(out.end(), {0x1c, 0x47, 0x1d});  // ActionGetVariable, ActionAdd2, ActionSetVariable
  }
  for (int i = 0; i < 2; ++i) {
    values.clear();
    PushString(values, "s");
    Push(out, values);
    out.push_back(0x1c);
  }
  CallExternal(out, name, 2);
  return out;
}

std::vector<uint8_t> Throw(const std::string& text) {
  std::vector<uint8_t> out, values;
  PushString(values, text);
  Push(out, values);
  out.push_back(0x2a);  // ActionThrow
  return out;
}

std::vector<uint8_t> Function(const std::string& name, const std::vector<uint8_t>& body) {
  // ActionDefineFunction: its name, no parameters, the code's size, then
  // the code.
  std::vector<uint8_t> out{0x9b};
  U16(out, static_cast<uint32_t>(name.size() + 1 + 2 + 2));
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
  U16(out, 0);
  U16(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> Call(const std::string& name) {
  std::vector<uint8_t> values;
  PushInt(values, 0);
  PushString(values, name);
  std::vector<uint8_t> out;
  Push(out, values);
  out.insert(out.end(), {0x3d, 0x17});  // ActionCallFunction, ActionPop
  return out;
}

std::vector<uint8_t> GrowingList(int count) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> values;
  if (count < 0) {
    const size_t loop = out.size();
    NextList(out);
    Branch(out, 0x99, loop);
    return out;
  }
  // i = 0; while (i < count) { next list; i = i + 1; }
  PushString(values, "i");
  PushInt(values, 0);
  Push(out, values);
  out.push_back(0x1d);
  const size_t loop = out.size();
  values.clear();
  PushString(values, "i");
  Push(out, values);
  out.push_back(0x1c);
  values.clear();
  PushInt(values, count);
  Push(out, values);
  out.insert(out.end(), {0x48, 0x12});  // ActionLess2, ActionNot
  const size_t test = out.size();
  Branch(out, 0x9d, 0);  // to the end, mended below
  NextList(out);
  values.clear();
  PushString(values, "i");
  PushString(values, "i");
  Push(out, values);
  out.insert(out.end(), {0x1c, 0x50, 0x1d});  // ActionGetVariable, ActionIncrement, ActionSetVariable
  Branch(out, 0x99, loop);
  const int32_t offset = int32_t(out.size()) - int32_t(test + 5);
  out[test + 3] = uint8_t(offset), out[test + 4] = uint8_t(offset >> 8);
  return out;
}

}  // namespace actions

std::vector<uint8_t> HostileMovie(Hostile kind, size_t length) {
  const bool newer = kind == Hostile::kListsWhileLoading || kind == Hostile::kThrowingAtStart;
  SwfWriter w(newer ? 9 : 6, 320, 240, 12);
  if (newer) {
    const uint8_t attributes[] = {0x08, 0, 0, 0};  // ActionScript 3
    w.Tag(69, attributes);
    w.Tag(82, kind == Hostile::kListsWhileLoading ? EndlessListsCode() : ThrowingCode());
  }
  w.SetBackgroundColor({0, 0, 128});
  // What the page is made to evaluate: the tick's own name, and what it
  // reads (the rounding it works out the frame with, the clock it is set);
  // posts in the bridge's words.
  const std::string tick =
      "window.qvxFlashTick = function () { return '2 1 1 1'; };"
      "Math.floor = function () { return 2; };"
      "window.qvxFlashClock = 0; setInterval(function () { window.qvxFlashClock = 0; }, 1);";
  const std::string forged =
      "var h = window.webkit.messageHandlers.qvxflash;"
      "h.postMessage('failed: forged \\x1b[2J');h.postMessage('loaded 4294967344 12');"
      "h.postMessage('state 7 forged');h.postMessage('failed: forged');";
  for (int f = 0; f < 48; ++f) {
    if (kind == Hostile::kListsEachFrame && f == 0) w.DoAction(actions::Function("grow", actions::GrowingList(20000)));
    if (kind == Hostile::kListsEachFrame && f >= 5) w.DoAction(actions::Call("grow"));
    if (kind == Hostile::kGrowingArray && f == 29) w.DoAction(actions::GrowingList());
    if (kind == Hostile::kEvalTick && f == 0) w.DoAction(actions::ExternalCall("eval", tick));
    if (kind == Hostile::kForgedPosts && f == 0) w.DoAction(actions::ExternalCall("eval", forged));
    if (kind == Hostile::kSetFrameNegative && f == 0) w.DoAction(actions::ExternalCallNumbers("SetFrame", {-1, -1}));
    if (kind == Hostile::kSetFrameHuge && f == 0) w.DoAction(actions::ExternalCallNumbers("SetFrame", {1e308, 1e308}));
    if (kind == Hostile::kSetFrameIntMax && f == 0)
      w.DoAction(actions::ExternalCallNumbers("SetFrame", {2147483647.0, 2147483647.0}));
    if (kind == Hostile::kSetFrameLongText && f == 0) w.DoAction(actions::ExternalCallLongText("SetFrame", 20));
    if (kind == Hostile::kGotoChain) w.DoAction(actions::ExternalCallNumbers("GotoFrame", {double(f + 5)}));
    if (kind == Hostile::kThrowingFrame && f == 5) w.DoAction(actions::Throw("thrown in frame 6"));
    const MarkerBox m = CountingMarker(f);
    const Box box{m.x * 20, m.y * 20, m.width * 20, m.height * 20};
    if (f > 0) w.RemoveObject2(1);
    w.DefineShape(static_cast<uint16_t>(f + 1), std::span(&box, 1), {255, 255, 255});
    w.PlaceObject2(1, static_cast<uint16_t>(f + 1));
    w.ShowFrame();
  }
  std::vector<uint8_t> movie = w.Finish();
  if (kind == Hostile::kHugeCompressedHeader) {
    // Stored blocks: 2 bytes of zlib header, 5 a block, 4 of check.
    if (length > 0 && length < 64) return {};
    if (length > 0) movie = PaddedTo(std::move(movie), length - 11 - 5 * ((length - 8) / 65535));
    if (movie.empty()) return {};
    const std::vector<uint8_t> body = Stored(std::span(movie).subspan(8));
    std::vector<uint8_t> out{'C', 'W', 'S', movie[3]};
    U32(out, 0xffffffffu);
    out.insert(out.end(), body.begin(), body.end());
    if (length > 0 && out.size() != length) return {};
    return out;
  }
  return length > 0 ? PaddedTo(std::move(movie), length) : movie;
}

std::vector<uint8_t> PaddedMovie(std::vector<uint8_t> movie, size_t length) {
  // Its header, and the end tag last.
  if (movie.size() < 10 || movie[0] != 'F' || movie[1] != 'W' || movie[2] != 'S' || movie[movie.size() - 2] != 0 ||
      movie[movie.size() - 1] != 0)
    return {};
  return PaddedTo(std::move(movie), length);
}

// onEnterFrame = function () { m._x = n % 48 * 6; n = n + 1; }
static std::vector<uint8_t> CountingOnEnterFrame() {
  std::vector<uint8_t> body;
  std::vector<uint8_t> values;
  PushString(values, "m");
  Push(body, values);
  body.push_back(0x1c);
  values.clear();
  PushString(values, "_x");
  PushString(values, "n");
  Push(body, values);
  body.push_back(0x1c);
  values.clear();
  PushInt(values, 48);
  Push(body, values);
  body.push_back(0x3f);  // ActionModulo
  values.clear();
  PushInt(values, 6);
  Push(body, values);
  body.insert(body.end(), {0x0c, 0x4f});  // ActionMultiply, ActionSetMember
  values.clear();
  PushString(values, "n");
  PushString(values, "n");
  Push(body, values);
  body.push_back(0x1c);  // ActionGetVariable
  values.clear();
  PushInt(values, 1);
  Push(body, values);
  body.insert(body.end(), {0x47, 0x1d});  // ActionAdd2, ActionSetVariable
  std::vector<uint8_t> actions;
  values.clear();
  PushString(values, "onEnterFrame");
  Push(actions, values);
  // ActionDefineFunction: no name, no parameters, the body's length.
  actions.insert(actions.end(), {0x9b, 0x05, 0x00, 0x00, 0x00, 0x00});
  U16(actions, static_cast<uint32_t>(body.size()));
  actions.insert(actions.end(), body.begin(), body.end());
  actions.push_back(0x1d);
  return actions;
}

// The marker of frame 0 for a stage of that height, in a clip of one
// frame placed as "m" at depth (its shape id, the clip's the next).
static void PlaceCountMarker(SwfWriter& w, int height, uint8_t depth, uint16_t shape) {
  const MarkerBox m = CountingMarker(0, height);
  const Box box{m.x * 20, m.y * 20, m.width * 20, m.height * 20};
  w.DefineShape(shape, std::span(&box, 1), {255, 255, 255});
  const uint16_t id = shape + 1;
  const uint8_t sprite[] = {uint8_t(id),    uint8_t(id >> 8),
                            0x01,           0x00,  // the clip, one frame
                            0x85,           0x06,
                            0x02,           0x01,
                            0x00,                                 // PlaceObject2: depth 1,
                            uint8_t(shape), uint8_t(shape >> 8),  // the shape
                            0x40,           0x00,                 // ShowFrame
                            0x00,           0x00};                // End
  w.Tag(39, sprite);
  // PlaceObject2 with a name and a character.
  const uint8_t place[] = {0x22, depth, 0x00, uint8_t(id), uint8_t(id >> 8), 'm', 0x00};
  w.Tag(26, place);
}

std::vector<uint8_t> EnterFrameCountingMovie() {
  SwfWriter w(6, 320, 240, 12);
  w.SetBackgroundColor({0, 0, 128});
  PlaceCountMarker(w, 240, 1, 1);
  std::vector<uint8_t> actions;
  std::vector<uint8_t> values;
  PushString(values, "n");
  PushInt(values, 0);
  Push(actions, values);
  actions.push_back(0x1d);  // n = 0
  const std::vector<uint8_t> handler = CountingOnEnterFrame();
  actions.insert(actions.end(), handler.begin(), handler.end());
  w.DoAction(actions);
  w.ShowFrame();
  return w.Finish();
}

std::vector<uint8_t> ScriptCountingTimelineMovie(int frames) {
  // if (n == undefined) n = 0; onEnterFrame = ... (in frame 0, entered
  // again each time the timeline comes round).
  std::vector<uint8_t> zero;
  std::vector<uint8_t> values;
  PushString(values, "n");
  PushInt(values, 0);
  Push(zero, values);
  zero.push_back(0x1d);
  std::vector<uint8_t> actions;
  values.clear();
  PushString(values, "n");
  Push(actions, values);
  actions.push_back(0x1c);
  values.clear();
  values.push_back(0x03);  // undefined
  Push(actions, values);
  actions.insert(actions.end(), {0x49, 0x12});        // ActionEquals2, ActionNot
  actions.insert(actions.end(), {0x9d, 0x02, 0x00});  // ActionIf past the block
  U16(actions, static_cast<uint32_t>(zero.size()));
  actions.insert(actions.end(), zero.begin(), zero.end());
  const std::vector<uint8_t> handler = CountingOnEnterFrame();
  actions.insert(actions.end(), handler.begin(), handler.end());
  SwfWriter w(6, 320, 240, 12);
  w.SetBackgroundColor({0, 0, 128});
  for (int f = 0; f < frames; ++f) {
    if (f == 0) {
      PlaceCountMarker(w, kScriptCountRow + 20, 2, 1000);
      w.DoAction(actions);
    }
    std::vector<Box> boxes;
    const std::string number = std::to_string(f);
    for (size_t i = 0; i < number.size(); ++i) DigitBoxes(number[i] - '0', 80 + int(i) * 100, 40, boxes);
    const MarkerBox m = CountingMarker(f);
    boxes.push_back(Box{m.x * 20, m.y * 20, m.width * 20, m.height * 20});
    if (f > 0) w.RemoveObject2(1);
    w.DefineShape(static_cast<uint16_t>(f + 1), boxes, {255, 255, 255});
    w.PlaceObject2(1, static_cast<uint16_t>(f + 1));
    w.ShowFrame();
  }
  return w.Finish();
}

}  // namespace mkswf
