#include "tools/qvxvoices/voices_script.h"

#include <sstream>

namespace qvxvoices {
namespace {

bool Number(const std::string& s, uint32_t& out) {
  if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long long v = std::stoull(s);
  if (v > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

bool ParseVoicesScript(std::string_view text, VoicesScript& out, std::string* error) {
  VoicesScript v;
  std::istringstream in{std::string(text)};
  size_t line_no = 0;
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = "line " + std::to_string(line_no) + ": " + why;
    return false;
  };
  for (std::string line; std::getline(in, line);) {
    ++line_no;
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    if (word == "voice") {
      Speaker s;
      std::string road, ssrc, espeak;
      words >> s.name >> road;
      s.telephony = road == "telephony";
      if (!s.telephony) words >> ssrc;
      words >> espeak;
      if (!words || (road != "voip" && !s.telephony) || espeak.rfind("espeak=", 0) != 0 || espeak.size() == 7 ||
          (!s.telephony && (ssrc.rfind("ssrc=", 0) != 0 || !Number(ssrc.substr(5), s.ssrc))))
        return fail("expected: voice NAME voip ssrc=N espeak=VOICE or voice NAME telephony espeak=VOICE");
      s.espeak = espeak.substr(7);
      for (const Speaker& o : v.speakers) {
        if (o.name == s.name) return fail("speaker " + s.name + " is declared twice");
        if (o.telephony && s.telephony) return fail("only one speaker can dial in by telephony");
      }
      v.speakers.push_back(std::move(s));
    } else if (word == "say") {
      Utterance u;
      std::string ms, name;
      if (!(words >> ms >> name) || !Number(ms, u.ms)) return fail("expected: say MS NAME TEXT");
      u.speaker = v.speakers.size();
      for (size_t i = 0; i < v.speakers.size(); ++i) {
        if (v.speakers[i].name == name) u.speaker = i;
      }
      if (u.speaker == v.speakers.size()) return fail("no speaker " + name);
      std::getline(words >> std::ws, u.text);
      if (u.text.empty()) return fail("nothing to say");
      for (const Utterance& o : v.utterances) {
        if (o.speaker == u.speaker && o.ms >= u.ms) return fail(name + "'s utterances must come in time order");
      }
      v.utterances.push_back(std::move(u));
    } else {
      return fail("unknown line \"" + word + "\" (voice, say or #)");
    }
  }
  out = std::move(v);
  return true;
}

}  // namespace qvxvoices
