/*
 * Reads the text script line by line, choosing a branch by each line's first word, and builds
 * speakers, utterances, claps and the key in a local result. Speakers are stored in order of
 * declaration and referred to by index, so a voice line must come before the lines that name its
 * speaker. The isac lines are collected on the way and matched to utterances after the last line.
 * The first error stops the parse, and the caller's result is written only when everything has
 * passed.
 */
#include "tools/qvxvoices/voices_script.h"

#include <algorithm>
#include <sstream>

namespace qvxvoices {
namespace {

// Accepts plain decimal digits only, so signs, spaces and hex are refused. The ten-character limit
// keeps stoull from overflowing and throwing; the range check then refuses 4294967296 but takes
// 4294967295. out is left alone on failure.
bool Number(const std::string& s, uint32_t& out) {
  if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long long v = std::stoull(s);
  if (v > 0xFFFFFFFFull) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

// Names match exactly, in lower case. kIsac has no entry, so codec=isac is refused; that codec is
// asked for per utterance by an isac line.
bool CodecNamed(const std::string& name, Codec& out) {
  static const std::pair<const char*, Codec> kNames[] = {
      {"ulaw", Codec::kUlaw}, {"alaw", Codec::kAlaw}, {"opus", Codec::kOpus}, {"ilbc", Codec::kIlbc}};
  for (const auto& [n, c] : kNames) {
    if (name == n) {
      out = c;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ParseVoicesScript(std::string_view text, VoicesScript& out, std::string* error) {
  VoicesScript v;
  std::istringstream in{std::string(text)};
  size_t line_no = 0;
  // Reads line_no by reference when called, so line_no must hold the offending line at that
  // moment. It returns false so that callers can return its result directly.
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = "line " + std::to_string(line_no) + ": " + why;
    return false;
  };
  // Gives v.speakers.size() when the name is unknown; callers must test for that before indexing.
  auto speaker_named = [&](const std::string& name) {
    size_t i = 0;
    while (i < v.speakers.size() && v.speakers[i].name != name) ++i;
    return i;
  };
  std::vector<std::pair<size_t, uint32_t>> isac;  // line, time
  for (std::string line; std::getline(in, line);) {
    ++line_no;
    std::istringstream words(line);
    std::string word;
    // A # starts a comment only as the first character of a line's first word; later in a say line
    // it is part of the text.
    if (!(words >> word) || word[0] == '#') continue;
    if (word == "voice") {
      Speaker s;
      std::string road, option;
      words >> s.name >> road;
      s.telephony = road == "telephony";
      bool have_ssrc = false, have_espeak = false, have_codec = false, have_node = false;
      const char* usage =
          "expected: voice NAME voip ssrc=N [node=N] [codec=ulaw|alaw|opus|ilbc] [red] espeak=VOICE or voice NAME "
          "telephony "
          "espeak=VOICE";
      if (!words || (road != "voip" && !s.telephony)) return fail(usage);
      while (words >> option) {
        // Options before espeak= may come in any order, but a word after it is an error, so the
        // voice name cannot contain a space.
        if (have_espeak) return fail("espeak= comes last");
        if (option.rfind("espeak=", 0) == 0 && option.size() > 7) {
          s.espeak = option.substr(7);
          have_espeak = true;
        } else if (!s.telephony && !have_ssrc && option.rfind("ssrc=", 0) == 0 && Number(option.substr(5), s.ssrc)) {
          have_ssrc = true;
        } else if (!s.telephony && !have_node && option.rfind("node=", 0) == 0 && Number(option.substr(5), s.node) &&
                   s.node != 0) {
          have_node = true;
        } else if (!s.telephony && !have_codec && option.rfind("codec=", 0) == 0 &&
                   CodecNamed(option.substr(6), s.codec)) {
          have_codec = true;
        } else if (!s.telephony && !s.red && option == "red") {
          s.red = true;
        } else {
          // Also reached by a repeated option, a bad number, node=0 (zero means no node) and any
          // VoIP option on a telephony voice.
          return fail(usage);
        }
      }
      if (!have_espeak || (!s.telephony && !have_ssrc)) return fail(usage);
      // Tested after the loop because red may stand before codec=. Without codec= the default
      // kUlaw makes red fail.
      if (s.red && s.codec != Codec::kIlbc) return fail("red needs codec=ilbc: two frames must fit one packet");
      for (const Speaker& o : v.speakers) {
        if (o.name == s.name) return fail("speaker " + s.name + " is declared twice");
        if (o.telephony && s.telephony) return fail("only one speaker can dial in by telephony");
      }
      v.speakers.push_back(std::move(s));
    } else if (word == "say") {
      Utterance u;
      std::string ms, name;
      if (!(words >> ms >> name) || !Number(ms, u.ms)) return fail("expected: say MS NAME TEXT");
      u.speaker = speaker_named(name);
      if (u.speaker == v.speakers.size()) return fail("no speaker " + name);
      std::getline(words >> std::ws, u.text);
      if (u.text.empty()) return fail("nothing to say");
      // Equal times are refused too: after 1000, the same speaker's next must be 1001 or later.
      // Different speakers may overlap.
      for (const Utterance& o : v.utterances) {
        if (o.speaker == u.speaker && o.ms >= u.ms) return fail(name + "'s utterances must come in time order");
      }
      v.utterances.push_back(std::move(u));
    } else if (word == "key") {
      std::string key, rest;
      words >> key;
      // Three colons, none at an end and no two adjacent, leave exactly four non-empty parts. The
      // stream test comes first so that front() and back() never see an empty key.
      if (!words || (words >> rest) || std::count(key.begin(), key.end(), ':') != 3 || key.front() == ':' ||
          key.back() == ':' || key.find("::") != std::string::npos)
        return fail("expected: key MEETINGKEY:SITE:CONFERENCE:RANDOMHEX");
      if (!v.key.empty()) return fail("a recording has one key");
      v.key = key;
    } else if (word == "isac") {
      std::string ms, rest;
      uint32_t t = 0;
      if (!(words >> ms) || !Number(ms, t) || (words >> rest)) return fail("expected: isac MS");
      isac.emplace_back(line_no, t);
    } else if (word == "lose" || word == "late") {
      std::string name, ms;
      words >> name;
      const size_t i = speaker_named(name);
      if (i == v.speakers.size()) return fail("no speaker " + name);
      if (v.speakers[i].telephony) return fail(name + " dials in: no packets to " + word);
      std::vector<uint32_t>& into = word == "lose" ? v.speakers[i].lostMs : v.speakers[i].lateMs;
      // A second line for the same speaker adds to the earlier offsets, so a line without any is
      // detected by the size not growing rather than by an empty list.
      const size_t before = into.size();
      while (words >> ms) {
        uint32_t t = 0;
        if (!Number(ms, t)) return fail("expected: " + word + " NAME MS...");
        into.push_back(t);
      }
      if (into.size() == before) return fail("expected: " + word + " NAME MS...");
    } else if (word == "clap") {
      Clap c;
      std::string ms, name, rest;
      if (!(words >> ms >> name) || !Number(ms, c.ms) || (words >> rest)) return fail("expected: clap MS NAME");
      c.speaker = speaker_named(name);
      if (c.speaker == v.speakers.size()) return fail("no speaker " + name);
      if (v.speakers[c.speaker].telephony) return fail(name + " dials in: no camera to clap on");
      for (const Clap& o : v.claps)
        if (o.speaker == c.speaker && o.ms == c.ms) return fail(name + " claps twice at " + ms);
      v.claps.push_back(c);
    } else {
      return fail("unknown line \"" + word + "\" (voice, key, say, isac, lose, late, clap or #)");
    }
  }
  // isac lines may come before the utterance they name.
  for (const auto& [at, t] : isac) {
    // Puts the isac line's own number back so that fail names it instead of the script's last
    // line.
    line_no = at;
    const auto ms = t;  // a structured binding is not captured by every compiler
    auto u = std::find_if(v.utterances.begin(), v.utterances.end(), [&](const Utterance& x) { return x.ms == ms; });
    if (u == v.utterances.end()) return fail("nobody speaks at " + std::to_string(t));
    if (v.speakers[u->speaker].telephony) return fail("the line at " + std::to_string(t) + " is dialled in");
    u->isac = true;
  }
  out = std::move(v);
  return true;
}

}  // namespace qvxvoices
