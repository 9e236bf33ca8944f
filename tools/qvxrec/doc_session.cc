/*
 * Turns a channel's parsed session lines into calls on one DocPresenter and adds what its engine
 * recorded to the recording. RunDocSession sorts the lines, settles the data file id, then for
 * each line lets the presenter play up to that time before Play reads the arguments and makes the
 * call for that word. Play says what went wrong, and RunDocSession puts the line number and the
 * word in front. The script reader checks words and keys against DocSessionWords, so a new word
 * needs both an entry there and a branch in Play.
 */
#include "tools/qvxrec/doc_session.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/base/encoding.h"
#include "tools/qvxrec/doc_presenter.h"

namespace qvxrec {
namespace {

constexpr uint32_t kDefaultDoc = 0x20001;
// A session that names no file= writes its cache under this id. Two channels that both leave it
// out ask for 6 twice, and the second WriteInto fails because the id is taken.
constexpr uint32_t kDefaultFile = 6;

// "X:Y" as two signed 16-bit twips.
bool ParsePoint(const std::string& text, DocPresenter::Point& out) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  auto number = [](const std::string& s, int16_t& v) {
    // Six characters hold the longest legal value, "-32768", and keep n small: "999999" passes
    // here and fails at the range check.
    if (s.empty() || s.size() > 6) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    long n = 0;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      n = n * 10 + (s[i] - '0');
    }
    if (s[0] == '-') n = -n;
    if (n < -32768 || n > 32767) return false;
    v = static_cast<int16_t>(n);
    return true;
  };
  // The split is at the first colon, so "1:2:3" leaves "2:3" for y, which fails. When only y is
  // bad, out.x has already been overwritten.
  return number(text.substr(0, colon), out.x) && number(text.substr(colon + 1), out.y);
}

// An empty value counts as missing, since Value returns the same empty string for an absent key
// and for key= with nothing after it.
bool Point(const RecordArgs& args, const std::string& key, DocPresenter::Point& out, std::string* error) {
  const std::string v = Value(args, key);
  if (v.empty()) return Fail(error, key + "=X:Y is missing");
  if (!ParsePoint(v, out)) return Fail(error, key + "=" + v + " is not X:Y in twips");
  return true;
}

bool Colour(const RecordArgs& args, DocPresenter::Colour fallback, DocPresenter::Colour& out,
            std::string* error) {
  out = fallback;
  const std::string v = Value(args, "color");
  if (v.empty()) return true;
  auto bytes = ParseHex(v);
  if (!bytes || bytes->size() != 3) return Fail(error, "color=" + v + " is not RRGGBB");
  out = {(*bytes)[0], (*bytes)[1], (*bytes)[2]};
  return true;
}

// Serves sizes that must fit a signed 16-bit field, the text height included. The range check
// comes before the narrowing cast, which would turn 40000 into -25536.
bool Width(const RecordArgs& args, const char* key, uint32_t fallback, int16_t& out, std::string* error) {
  Numbers n{args, error};
  const uint32_t v = n(key, fallback);
  if (!n.ok) return false;
  if (v == 0 || v > 32767) return Fail(error, std::string(key) + "=" + std::to_string(v) + " is out of range");
  out = static_cast<int16_t>(v);
  return true;
}

// Plays one line. A number that does not parse shows up in n.ok, so a branch that reads through n
// tests it before it calls the presenter.
bool Play(DocPresenter& p, const SessionLine& l, const std::string& base_dir, std::string* error) {
  const RecordArgs& a = l.args;
  Numbers n{a, error};
  if (l.word == "doc_share") {
    std::string path = Value(a, "path");
    if (path.empty()) return Fail(error, "path= is missing");
    // A path that starts with / is taken as it stands; with base_dir "docs", path=a.bin becomes
    // docs/a.bin.
    if (path[0] != '/' && !base_dir.empty()) path = base_dir + "/" + path;
    const uint32_t doc = n("doc", kDefaultDoc);
    if (!n.ok) return false;
    return p.Share(path, doc, error);
  }
  if (l.word == "doc_media") {
    static const std::pair<const char*, DocPresenter::MediaScene> kScenes[] = {
        {"play", DocPresenter::MediaScene::kPlay},
        {"pause", DocPresenter::MediaScene::kPause},
        {"seek", DocPresenter::MediaScene::kSeek},
        {"stop", DocPresenter::MediaScene::kStop}};
    const std::string name = Value(a, "scene");
    const auto* found = std::find_if(std::begin(kScenes), std::end(kScenes),
                                     [&](const auto& k) { return name == k.first; });
    if (found == std::end(kScenes)) return Fail(error, "scene=" + name + " is not play, pause, seek or stop");
    if (!a.Has("object")) return Fail(error, "object= is missing");
    if (found->second == DocPresenter::MediaScene::kSeek && !a.Has("at")) return Fail(error, "a seek needs at=");
    const uint32_t object = n("object", 0);
    const uint32_t at = a.Has("at") ? n("at", 0) : 0;
    if (!n.ok) return false;
    // Larger values would turn negative in the cast below, and 4294967295 would become the very -1
    // that stands for no at=.
    if (at > 0x7FFFFFFF) return Fail(error, "at=" + std::to_string(at) + " is out of range");
    return p.Media(object, found->second, a.Has("at") ? static_cast<int32_t>(at) : -1, error);
  }
  if (l.word == "doc_page") {
    if (!a.Has("page")) return Fail(error, "page= is missing");
    const uint32_t page = n("page", 0);
    return n.ok && p.TurnTo(page, error);
  }
  if (l.word == "doc_build") {
    if (!a.Has("group")) {
      // Without group= the presenter picks the step itself, so a step= alone has nothing to apply
      // to. With group= but no step=, step 0 is played.
      if (a.Has("step")) return Fail(error, "step= needs group=");
      return p.NextBuildStep(error);
    }
    const uint32_t group = n("group", 0), step = n("step", 0);
    return n.ok && p.BuildStep(group, step, error);
  }
  if (l.word == "doc_pen" || l.word == "doc_highlight") {
    const bool pen = l.word == "doc_pen";
    std::vector<DocPresenter::Point> points;
    // The points go to DrawStroke in the order pt= was repeated on the line. One bad point rejects
    // the stroke, but an empty list is passed on.
    for (const std::string& v : a.All("pt")) {
      DocPresenter::Point pt;
      if (!ParsePoint(v, pt)) return Fail(error, "pt=" + v + " is not X:Y in twips");
      points.push_back(pt);
    }
    DocPresenter::Colour c;
    int16_t width = 0;
    if (!Colour(a, pen ? DocPresenter::Colour{0xD0, 0x20, 0x20} : DocPresenter::Colour{0xF0, 0xE0, 0x20}, c,
                error) ||
        !Width(a, "width", pen ? 45 : 240, width, error)) {
      return false;
    }
    return p.DrawStroke(pen ? DocPresenter::Stroke::kPen : DocPresenter::Stroke::kHighlighter, points, c, width,
                        error);
  }
  if (l.word == "doc_rect") {
    DocPresenter::Point from, to;
    DocPresenter::Colour c;
    int16_t width = 0;
    if (!Point(a, "from", from, error) || !Point(a, "to", to, error) ||
        !Colour(a, {0x20, 0x40, 0xD0}, c, error) || !Width(a, "width", 45, width, error)) {
      return false;
    }
    return p.DrawRectangle(from, to, c, width, error);
  }
  if (l.word == "doc_text") {
    DocPresenter::Point at;
    DocPresenter::Colour c;
    int16_t height = 0;
    if (!Point(a, "at", at, error) || !Colour(a, {0x20, 0x20, 0x20}, c, error) ||
        !Width(a, "height", 360, height, error)) {
      return false;
    }
    std::wstring wide;
    if (!platform::text::Utf8ToWide(Value(a, "text"), wide)) return Fail(error, "text= is not UTF-8");
    std::u16string text;
    for (wchar_t ch : wide) {
      // The text goes on as single 16-bit units, without surrogate pairs. Where wchar_t has 32
      // bits, the cast would cut U+1F600 to 0xF600.
      if (ch > 0xFFFF) return Fail(error, "text= holds a character beyond 16 bits");
      text.push_back(static_cast<char16_t>(ch));
    }
    return p.DrawText(at, text, c, height, error);
  }
  if (l.word == "doc_pointer") {
    DocPresenter::Point at;
    DocPresenter::Colour c;
    if (!Point(a, "at", at, error) || !Colour(a, {0xE0, 0x10, 0x10}, c, error)) return false;
    return p.ShowPointer(at, c, error);
  }
  if (l.word == "doc_step") return p.AnimationStep(error);
  if (l.word == "doc_press") {
    DocPresenter::Point at;
    return Point(a, "at", at, error) && p.Press(at, error);
  }
  if (l.word == "doc_viewport") {
    DocPresenter::Point at;
    if (!a.Has("percent")) return Fail(error, "percent= is missing");
    const uint32_t percent = n("percent", 100);
    return n.ok && Point(a, "at", at, error) && p.ShowViewport(at, percent, error);
  }
  if (l.word == "doc_fit") return p.FitPage(error);
  if (l.word == "doc_zoom") {
    if (!a.Has("percent")) return Fail(error, "percent= is missing");
    const uint32_t percent = n("percent", 100);
    return n.ok && p.Zoom(percent, error);
  }
  return Fail(error, "no session word \"" + l.word + "\"");
}

}  // namespace

// A key left out of the keys string is refused by the script reader before Play could read it. The
// map is built on the first call and kept, so iterators from separate calls can be compared.
const std::map<std::string, SessionWord>& DocSessionWords() {
  static const std::map<std::string, SessionWord> words = {
      {"doc_share", {"path doc file", "share a stored document (path=, doc= id, file= the cache's data file id)"}},
      {"doc_page", {"page", "turn to page= (0-based)"}},
      {"doc_build", {"group step", "the next build step of the current page (or group= at step=)"}},
      {"doc_pen", {"pt color width", "a pen stroke through pt=X:Y points (twips)"}},
      {"doc_highlight", {"pt color width", "a highlighter stroke through pt=X:Y points"}},
      {"doc_rect", {"from to color width", "a rectangle from= to= (X:Y)"}},
      {"doc_text", {"at color height text", "a text annotation at= with text="}},
      {"doc_pointer", {"at color", "a pointer at= X:Y"}},
      {"doc_zoom", {"percent", "zoom the current page to percent="}},
      {"doc_viewport", {"at percent", "show every attendee the current page at percent= (25 to 400) from at= X:Y"}},
      {"doc_fit", {"", "show every attendee the current page whole again"}},
      {"doc_step", {"", "the next step of the current page's animation"}},
      {"doc_press", {"at", "a press at= X:Y on the page: the sequence its shape triggers plays"}},
      {"doc_media",
       {"object scene at",
        "the presenter plays, pauses, seeks or stops media object= of the page "
        "(scene=play|pause|seek|stop, at= ms of the clip, the frame of a Flash movie)"}},
  };
  return words;
}

bool RunDocSession(std::vector<SessionLine> lines, uint32_t channel, const std::string& base_dir,
                   qvxpfw::Recording& rec, std::string* error) {
  // Each line's time is passed to PlayUntil in turn, so times must not run backwards. The sort is
  // stable: a doc_share and a doc_page both at 0 play as the script lists them.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const SessionLine& a, const SessionLine& b) { return a.time < b.time; });
  // The whole session writes one data file, so its id is picked in a pass of its own. The last
  // doc_share in time order that names file= decides: file=7 at 0 and file=9 at 5000 give 9.
  uint32_t file = kDefaultFile;
  for (const SessionLine& l : lines) {
    if (l.word != "doc_share" || !l.args.Has("file")) continue;
    auto v = l.args.Number("file", kDefaultFile, error);
    if (!v) return Fail(error, "line " + std::to_string(l.line_no) + ": " + (error != nullptr ? *error : ""));
    file = *v;
  }
  DocPresenter presenter;
  for (const SessionLine& l : lines) {
    // What the page animates up to this line is recorded at its own times.
    presenter.PlayUntil(l.time);
    std::string why;
    if (!Play(presenter, l, base_dir, &why)) {
      return Fail(error, "line " + std::to_string(l.line_no) + ": " + l.word + ": " + why);
    }
  }
  // Checked before WriteInto, so a session with refused records adds nothing to rec.
  if (presenter.engine().refused() != 0) {
    return Fail(error, std::to_string(presenter.engine().refused()) + " recorded records do not read back");
  }
  return presenter.engine().WriteInto(rec, channel, file, error);
}

}  // namespace qvxrec
