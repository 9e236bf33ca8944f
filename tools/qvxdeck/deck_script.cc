/*
 * Reads a presentation script line by line into a Script of pages. ParseScript skips blank and '#'
 * lines and hands the others to ParseLine, which splits off the words after '|' and checks the
 * remaining fields against their ranges. A page line opens a page and later lines add to the last
 * one, so order matters: shapes come before the animations that name them, and a bullets box
 * before its items. The first refused line ends the parse.
 */
#include "tools/qvxdeck/deck_script.h"

#include <charconv>
#include <sstream>
#include <utility>

namespace qvxdeck {
namespace {

struct Preset {
  const char* name;
  uint8_t code;
};

// The engine's own preset codes of the kinds a script may name.
constexpr Preset kPresets[] = {
    {"rectangle", 1},         {"rounded-rectangle", 5},  {"oval", 9},
    {"diamond", 4},           {"triangle", 7},           {"hexagon", 10},
    {"cross", 11},            {"can", 13},               {"donut", 18},
    {"block-arc", 20},        {"heart", 21},             {"sun", 23},
    {"arc", 25},              {"right-arrow", 33},       {"left-arrow", 34},
    {"up-arrow", 35},         {"down-arrow", 36},        {"left-right-arrow", 37},
    {"quad-arrow", 39},       {"bent-arrow", 41},        {"u-turn-arrow", 42},
    {"curved-right-arrow", 45}, {"striped-right-arrow", 49}, {"chevron", 52},
    {"right-arrow-callout", 53}, {"flow-process", 61},   {"flow-alternate", 62},
    {"flow-decision", 63},    {"flow-data", 64},         {"flow-predefined", 65},
    {"flow-document", 67},    {"flow-terminator", 69},   {"flow-preparation", 70},
    {"flow-manual-input", 71}, {"flow-connector", 73},   {"star-4", 91},
    {"star-5", 92},           {"star-8", 93},            {"star-16", 94},
    {"star-24", 95},          {"rectangular-callout", 105}, {"rounded-callout", 106},
    {"oval-callout", 107},
};

// Runs of blanks count as one separator and a trailing carriage return falls away, so no field is
// empty and none can hold a space.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// from_chars takes no leading blank or plus sign and reports overflow, and the end check refuses a
// tail, so "12a", "+5" and "" all fail. out is written only on success, so a refused value leaves
// it as it was.
bool Int(const std::string& s, int lo, int hi, int* out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseColour(const std::string& s, Colour* out) {
  if (s.size() != 6) return false;
  uint32_t v = 0;
  // from_chars stops at the first character that is no hex digit, hence the end check: "0x1234"
  // has six characters but stops at the x. "FF8000" gives 255, 128, 0.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + 6, v, 16);
  if (ec != std::errc() || end != s.data() + 6) return false;
  *out = Colour{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  return true;
}

// Empty pieces are kept: "a::b" gives three, and an empty string gives one empty piece, so callers
// may read p[0] without a check.
std::vector<std::string> Split(const std::string& s, char by) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t at = s.find(by, from);
    // For the last piece at is npos, and substr cuts the oversized count down to the end of s.
    out.push_back(s.substr(from, at - from));
    if (at == std::string::npos) return out;
    from = at + 1;
  }
}

// A plain file name inside the inputs folder.
bool FileName(const std::string& s) {
  // The leading-dot test rules out "." and ".." along with hidden files.
  return !s.empty() && s.size() <= 128 && s[0] != '.' && s.find('/') == std::string::npos &&
         s.find('\\') == std::string::npos;
}

constexpr int32_t kMaxTwips = 32767;

// at is the index of X in w, and the size test runs first so that the four reads stay in bounds. A
// position may be 0, but width and height start at 1.
bool ParseBox(const std::vector<std::string>& w, size_t at, Box* box) {
  return w.size() >= at + 4 && Int(w[at], 0, kMaxTwips, &box->x) && Int(w[at + 1], 0, kMaxTwips, &box->y) &&
         Int(w[at + 2], 1, kMaxTwips, &box->w) && Int(w[at + 3], 1, kMaxTwips, &box->h);
}

// kind is set before the colours are read, so a false return can leave f half filled; ParseLine
// then drops the shape that holds it. "gradient:FF0000:0000FF" splits into three pieces and runs
// from red to blue.
bool ParseFill(const std::string& v, Fill* f) {
  const auto p = Split(v, ':');
  if (p[0] == "solid" && p.size() == 2) {
    f->kind = Fill::kSolid;
    return ParseColour(p[1], &f->first);
  }
  if (p[0] == "gradient" && p.size() == 3) {
    f->kind = Fill::kGradient;
    return ParseColour(p[1], &f->first) && ParseColour(p[2], &f->second);
  }
  if (p[0] == "pattern" && p.size() == 4) {
    f->kind = Fill::kPattern;
    return Int(p[1], 0, 47, &f->pattern) && ParseColour(p[2], &f->first) && ParseColour(p[3], &f->second);
  }
  if (p[0] == "picture" && p.size() == 2 && FileName(p[1])) {
    f->kind = Fill::kPicture;
    f->file = p[1];
    return true;
  }
  return false;
}

bool ParseShapeOption(const std::string& opt, ShapeLine* s) {
  const size_t eq = opt.find('=');
  if (eq == std::string::npos) return false;
  const std::string key = opt.substr(0, eq), v = opt.substr(eq + 1);
  const auto p = Split(v, ':');
  if (key == "fill") return ParseFill(v, &s->fill);
  if (key == "adjust") {
    const auto values = Split(v, ',');
    if (values.size() > 8) return false;
    for (const std::string& one : values) {
      double d = 0;
      // The negated range test also refuses NaN, which from_chars can read and which fails both
      // comparisons. The bound suits the stored form: 200 * 10,000,000 = 2,000,000,000, below the
      // signed 32-bit limit of 2,147,483,647.
      const auto [end, ec] = std::from_chars(one.data(), one.data() + one.size(), d);
      // Stored times 10,000,000 in 32 bits.
      if (ec != std::errc() || end != one.data() + one.size() || !(d >= -200 && d <= 200)) return false;
      s->adjust.push_back(d);
    }
    return true;
  }
  if (key == "line") {
    s->line.present = true;
    // The dash is optional: "000000:30" leaves it at its default and "000000:30:2" sets it to 2.
    // The size test has to come first because the reads of p[1] and p[2] depend on it.
    return (p.size() == 2 || p.size() == 3) && ParseColour(p[0], &s->line.colour) &&
           Int(p[1], 1, 1000, &s->line.width) && (p.size() == 2 || Int(p[2], 0, 12, &s->line.dash));
  }
  if (key == "arrows") {
    return p.size() == 2 && Int(p[0], 0, 6, &s->line.startArrow) && Int(p[1], 0, 6, &s->line.endArrow);
  }
  if (key == "shadow") {
    s->shadow.present = true;
    return p.size() == 3 && ParseColour(p[0], &s->shadow.colour) && Int(p[1], -2000, 2000, &s->shadow.dx) &&
           Int(p[2], -2000, 2000, &s->shadow.dy);
  }
  return false;
}

// "head | words": the words after the first bar, trimmed of one space.
bool SplitWords(const std::string& line, std::string* head, std::string* words) {
  // Only the first bar divides, so the words may contain more of them: after "item 1 | a | b" they
  // are "a | b".
  const size_t bar = line.find('|');
  if (bar == std::string::npos) return false;
  *head = line.substr(0, bar);
  // The loops below remove every leading space and every trailing space or carriage return, so a
  // bar followed by spaces alone counts as having no words.
  std::string w = line.substr(bar + 1);
  while (!w.empty() && w.front() == ' ') w.erase(w.begin());
  while (!w.empty() && (w.back() == ' ' || w.back() == '\r')) w.pop_back();
  *words = std::move(w);
  return !words->empty();
}

// In tenths this is 32760, within the signed 16-bit limit of 32767; 3277 degrees would be 32770.
constexpr int kMaxSpinDegrees = 3276;

// Takes decimal or 0x hex, so "0x1F" and "31" are the same code. A bare "0x" is too short for the
// hex branch, and read as decimal it stops at the x and fails.
bool Code(const std::string& s, int* out) {
  int v = 0;
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  const char* from = s.data() + (hex ? 2 : 0);
  const auto [end, ec] = std::from_chars(from, s.data() + s.size(), v, hex ? 16 : 10);
  if (ec != std::errc() || end != s.data() + s.size() || v < 0 || v > 0xFFFF) return false;
  *out = v;
  return true;
}

bool ParsePoints(const std::string& s, std::vector<std::pair<int32_t, int32_t>>* out) {
  // An empty piece fails the two-part test, so an empty string and a trailing comma are both
  // refused. "100:200,300:400" gives two points.
  for (const std::string& one : Split(s, ',')) {
    const auto xy = Split(one, ':');
    int x = 0, y = 0;
    if (xy.size() != 2 || !Int(xy[0], 0, kMaxTwips, &x) || !Int(xy[1], 0, kMaxTwips, &y)) return false;
    out->emplace_back(x, y);
  }
  // The path keeps its points in 16 bits of count.
  return !out->empty() && out->size() < 1000;
}

// "anim KIND SHAPE MS [ARG] [on=..] [trigger=..]"
std::string ParseAnim(const std::vector<std::string>& w, Page& page) {
  static const char kUsage[] = "anim wants KIND SHAPE MS [ARG] [on=click|with|after] [trigger=SHAPE]";
  if (page.kind != Page::kShapes && page.kind != Page::kTitle) return "animations belong on a title or shapes page";
  if (w.size() < 4) return kUsage;
  AnimLine a;
  // Shapes are numbered from 1 in the order of their lines, and only those already read count, so
  // a shape line must precede the anim lines that target it or use it as a trigger.
  const int shapes = static_cast<int>(page.shapes.size());
  if (!Int(w[2], 1, 0xFFFF, &a.shape) || !Int(w[3], 1, 600000, &a.ms)) return kUsage;
  if (a.shape > shapes) return "no shape " + w[2] + " on the page yet";
  // Index of the first field after MS. Kinds with an argument step over it so that the option loop
  // starts behind it; fade-in has none.
  size_t next = 4;
  const std::string& kind = w[1];
  if (kind == "fade-in") {
    a.kind = AnimLine::kFadeIn;
  } else if (kind == "spin") {
    a.kind = AnimLine::kSpin;
    // The turn is kept in tenths of a degree in 16 bits.
    if (w.size() <= next || !Int(w[next], -kMaxSpinDegrees, kMaxSpinDegrees, &a.degrees) || a.degrees == 0) {
      return "spin wants DEGREES (-" + std::to_string(kMaxSpinDegrees) + " to " + std::to_string(kMaxSpinDegrees) + ")";
    }
    ++next;
  } else if (kind == "path") {
    a.kind = AnimLine::kPath;
    if (w.size() <= next || !ParsePoints(w[next], &a.points)) return "path wants X:Y[,X:Y..]";
    ++next;
  } else if (kind == "colour") {
    a.kind = AnimLine::kColour;
    if (w.size() <= next || !ParseColour(w[next], &a.colour)) return "colour wants RRGGBB";
    ++next;
  } else {
    return "unknown animation '" + kind + "'";
  }
  for (; next < w.size(); ++next) {
    // Options may come in any order, and a repeated one overrides the earlier.
    const std::string& opt = w[next];
    if (opt == "on=click") a.start = AnimLine::kOnClick;
    else if (opt == "on=with") a.start = AnimLine::kWithPrevious;
    else if (opt == "on=after") a.start = AnimLine::kAfterPrevious;
    else if (opt.rfind("trigger=", 0) == 0) {
      if (!Int(opt.substr(8), 1, 0xFFFF, &a.trigger) || a.trigger > shapes) return "no trigger shape " + opt.substr(8);
    } else {
      return "unknown anim option '" + opt + "'";
    }
  }
  // Reached only when all fields and options are good, so a refused line adds no animation.
  page.anims.push_back(std::move(a));
  return "";
}

// Returns "" when the line is taken, otherwise the reason without a line number, which ParseScript
// puts in front. After a refusal the script may be partly changed; ParseScript then drops it.
std::string ParseLine(const std::string& line, Script& script) {
  std::string head = line, words;
  const bool hasWords = line.find('|') != std::string::npos;
  // head stays the whole line when there is no bar and is cut at the bar otherwise, so the field
  // counts below never include the words.
  if (hasWords && !SplitWords(line, &head, &words)) return "no words after '|'";
  const std::vector<std::string> w = Words(head);
  if (w.empty()) return "";
  const std::string& cmd = w[0];
  if (cmd == "page") {
    Page p;
    if (w.size() == 2 && w[1] == "title") p.kind = Page::kTitle;
    else if (w.size() == 2 && w[1] == "shapes") p.kind = Page::kShapes;
    else if (w.size() == 2 && w[1] == "pictures") p.kind = Page::kPictures;
    else if (w.size() == 2 && w[1] == "bullets") p.kind = Page::kBullets;
    else if (w.size() == 4 && w[1] == "pdf" && FileName(w[2]) && Int(w[3], 1, 9999, &p.pdfPage)) {
      p.kind = Page::kPdf;
      p.pdfFile = w[2];
    } else {
      return "unknown page kind";
    }
    script.pages.push_back(std::move(p));
    return "";
  }
  // back() on an empty vector is undefined, so this test must stay ahead of it.
  if (script.pages.empty()) return "a '" + cmd + "' line before the first page";
  Page& page = script.pages.back();
  if (cmd == "text") {
    TextLine t;
    if (!hasWords || w.size() != 7 || !Int(w[1], 0, kMaxTwips, &t.at.x) || !Int(w[2], 0, kMaxTwips, &t.at.y) ||
        !Int(w[3], 20, 4000, &t.size) || !Int(w[5], 100, 900, &t.weight) || !ParseColour(w[6], &t.colour))
      return "text wants X Y SIZE FACE WEIGHT RRGGBB | words";
    // The face is taken as it stands, without a look at the installed fonts.
    t.face = w[4];
    t.words = words;
    page.texts.push_back(std::move(t));
    return "";
  }
  if (cmd == "shape") {
    if (page.kind != Page::kShapes && page.kind != Page::kTitle) return "shapes belong on a title or shapes page";
    ShapeLine s;
    if (w.size() < 6) return "shape wants KIND X Y W H";
    s.kind = w[1];
    const auto code = PresetCode(s.kind);
    if (!code) return "unknown shape kind '" + s.kind + "'";
    s.code = *code;
    if (!ParseBox(w, 2, &s.at)) return "bad shape frame";
    // Fields 0 to 5 are the command, the kind and the frame; whatever follows must be KEY=VALUE.
    for (size_t i = 6; i < w.size(); ++i) {
      if (!ParseShapeOption(w[i], &s)) return "bad shape option '" + w[i] + "'";
    }
    page.shapes.push_back(std::move(s));
    return "";
  }
  if (cmd == "picture") {
    PictureLine p;
    if (page.kind != Page::kPictures) return "pictures belong on a pictures page";
    if (w.size() != 6 || !FileName(w[1]) || !ParseBox(w, 2, &p.at)) return "picture wants FILE X Y W H";
    p.file = w[1];
    page.pictures.push_back(std::move(p));
    return "";
  }
  if (cmd == "media") {
    MediaLine m;
    if (page.kind == Page::kPdf) return "a PDF page holds no media objects";
    if (hasWords || w.size() != 7 || (w[1] != "movie" && w[1] != "sound" && w[1] != "stream" && w[1] != "flash") ||
        !FileName(w[2]) || !ParseBox(w, 3, &m.at))
      return "media wants movie|sound|stream|flash FILE X Y W H";
    // The kind was checked above, so the last branch can only be stream.
    m.kind = w[1] == "movie"   ? MediaLine::kMovie
             : w[1] == "sound" ? MediaLine::kSound
             : w[1] == "flash" ? MediaLine::kFlash
                               : MediaLine::kStream;
    m.file = w[2];
    page.media.push_back(std::move(m));
    return "";
  }
  if (cmd == "bullets") {
    // b refers into the page itself, so a refused line may leave some values behind. present is
    // set last and marks a box that was read in full.
    Bullets& b = page.bullets;
    if (page.kind != Page::kBullets || b.present) return "one bullets box on a bullets page";
    if (w.size() < 8 || w.size() > 9 || !ParseBox(w, 1, &b.at) || !Int(w[5], 20, 4000, &b.size) ||
        !ParseColour(w[7], &b.colour))
      return "bullets wants X Y W H SIZE FACE RRGGBB [build=click]";
    b.face = w[6];
    if (w.size() == 9) {
      if (w[8] != "build=click") return "unknown bullets option '" + w[8] + "'";
      b.build = true;
    }
    b.present = true;
    return "";
  }
  if (cmd == "embed") {
    Embed e;
    if (page.kind == Page::kPdf) return "a PDF page has no text to embed a face for";
    if (hasWords || w.size() != 3 || !Int(w[2], 100, 900, &e.weight)) return "embed wants FACE WEIGHT";
    e.face = w[1];
    // The search covers this page's list only, so the same face may be embedded again on another
    // page.
    for (const Embed& have : page.embeds) {
      if (have == e) return "that face is embedded already";
    }
    page.embeds.push_back(std::move(e));
    return "";
  }
  if (cmd == "anim") return hasWords ? "anim takes no words" : ParseAnim(w, page);
  if (cmd == "transition") {
    TransitionLine& t = page.transition;
    if (t.present) return "one transition a page";
    if (hasWords || w.size() < 2 || w.size() > 3 || !Code(w[1], &t.code)) return "transition wants CODE [speed=N]";
    // The prefix test runs before substr(6), which takes what follows "speed=". Without the option
    // the speed keeps its default.
    if (w.size() == 3 && (w[2].rfind("speed=", 0) != 0 || !Int(w[2].substr(6), 0, 2, &t.speed)))
      return "transition speed is 0, 1 or 2";
    t.present = true;
    return "";
  }
  if (cmd == "item") {
    BulletItem item;
    if (!page.bullets.present) return "an item before its bullets box";
    if (!hasWords || w.size() != 2 || !Int(w[1], 1, 5, &item.level)) return "item wants LEVEL | words";
    item.words = words;
    page.bullets.items.push_back(std::move(item));
    return "";
  }
  return "unknown command '" + cmd + "'";
}

}  // namespace

// The match is exact and case-sensitive: "oval" gives 9, "Oval" gives nullopt.
std::optional<uint8_t> PresetCode(const std::string& name) {
  for (const Preset& p : kPresets) {
    if (name == p.name) return p.code;
  }
  return std::nullopt;
}

std::optional<Script> ParseScript(const std::string& text, std::string* error) {
  Script script;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before the skip below, so the number in a message includes blank and comment lines.
    ++number;
    // getline drops the newline but keeps a carriage return, hence the \r among the blanks.
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::string why = ParseLine(line, script);
    if (!why.empty()) {
      if (error != nullptr) *error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    }
  }
  // A text of nothing but blanks and comments gets here without an error, and so does an empty
  // one.
  if (script.pages.empty()) {
    if (error != nullptr) *error = "no pages";
    return std::nullopt;
  }
  return script;
}

}  // namespace qvxdeck
