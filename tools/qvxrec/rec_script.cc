/*
 * Reads a script line by line into a local Recording. Words splits each line, and the first word
 * decides what happens: channel and file lines add to the recording at once, while an at line
 * either builds its record on the spot or, for a document-session or share-store word, is set
 * aside. Those set aside run after the last line is read, sessions first, and the records are
 * sorted at the end. A channel must be declared above the lines that use it.
 */
#include "tools/qvxrec/rec_script.h"

#include "tools/qvxrec/doc_session.h"
#include "tools/qvxrec/share_store.h"

#include "outside/qvxpfw/played_channels.h"

#include <map>
#include <sstream>
#include <vector>

namespace qvxrec {
namespace {

// Splits off whitespace-separated words; text= swallows the rest of the
// line. A value may be quoted, key="a value with blanks"; inside it a
// backslash takes the next character as itself (a quote or a backslash).
// The word keeps key= and the value without its quotes. False with why set
// for a quote left open.
bool Words(std::string_view line, std::vector<std::string>& words, std::string& why) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    // Tested only where a word starts and before quotes are looked at, so text="a b" keeps its
    // quotes, and blanks at the end of the line stay in the text.
    if (line.substr(i, 5) == "text=") {
      words.emplace_back(line.substr(i));
      break;
    }
    std::string word;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') {
      // A quote opens a value only right after the word's first =, with a key before it. In
      // a=b="c" the quotes are plain characters.
      if (line[j] == '=' && j > i && j + 1 < line.size() && line[j + 1] == '"' && word.find('=') == std::string::npos) {
        word += '=';
        size_t k = j + 2;
        bool closed = false;
        while (k < line.size()) {
          const char c = line[k];
          // A backslash before another character is kept: "a\b" stays a\b, while "a\"b" gives a"b.
          if (c == '\\' && k + 1 < line.size() && (line[k + 1] == '"' || line[k + 1] == '\\')) {
            word += line[k + 1];
            k += 2;
          } else if (c == '"') {
            closed = true;
            ++k;
            break;
          } else {
            word += c;
            ++k;
          }
        }
        if (!closed) {
          why = "the quoted value of " + word + " has no closing quote";
          return false;
        }
        j = k;
        // Without this check path="a"b would silently become two words.
        if (j < line.size() && line[j] != ' ' && line[j] != '\t') {
          why = "a blank must follow the quoted value of " + word.substr(0, word.find('=') + 1);
          return false;
        }
        break;
      }
      word += line[j++];
    }
    words.push_back(std::move(word));
    i = j;
  }
  return true;
}

// Splits at the first =, so path=a=b gives the value a=b. An empty value is accepted, an empty key
// is not.
bool SplitKeyValue(const std::string& word, std::string& key, std::string& value) {
  const size_t eq = word.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  key = word.substr(0, eq);
  value = word.substr(eq + 1);
  return true;
}

// Compares whole words, so the key at is not found inside path. An empty list, as doc_fit has,
// allows no key.
bool KeyAllowed(const std::string& keys, const std::string& key) {
  std::istringstream in(keys);
  for (std::string k; in >> k;) {
    if (k == key) return true;
  }
  return false;
}

}  // namespace

bool ParseRecScript(std::string_view script, const RecordBuilderTable& builders,
                    qvxpfw::Recording& out, std::string* error, const std::string& base_dir) {
  // Filled in place of out, so a script that fails halfway leaves the caller's recording as it
  // was.
  qvxpfw::Recording rec;
  std::map<uint32_t, std::vector<SessionLine>> sessions;
  std::vector<ShareStoreLine> share_stores;
  size_t line_no = 0;
  size_t pos = 0;
  // Names the line being read, so it is of use only inside the loop; the steps after it report
  // through error themselves.
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = "line " + std::to_string(line_no) + ": " + why;
    return false;
  };
  // The last line sets pos to size + 1, which ends the loop. After a closing newline pos equals
  // size, and one more empty line is read and skipped.
  while (pos <= script.size()) {
    size_t end = script.find('\n', pos);
    if (end == std::string_view::npos) end = script.size();
    std::string_view line = script.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    std::vector<std::string> w;
    std::string why;
    if (!Words(line, w, why)) return fail(why);

    // w[0] exists because the line holds at least one character that is not a blank.
    if (w[0] == "channel") {
      if (w.size() != 3) return fail("expected: channel ID BUNDLE");
      auto id = ParseNumber(w[1]);
      if (!id) return fail("channel id " + w[1] + " is not a number");
      if (!qvxpfw::Recording::IsPlainBundleName(w[2])) return fail("\"" + w[2] + "\" is not a plain bundle name");
      if (rec.FindChannel(*id) != nullptr) return fail("channel " + w[1] + " is declared twice");
      // The player would leave it out.
      if (const std::string not_played = qvxpfw::WhyNotPlayed(rec.channels(), *id, w[2]); !not_played.empty()) {
        return fail(qvxpfw::NotPlayedText(*id, w[2], not_played));
      }
      rec.AddChannel(*id, w[2]);
    } else if (w[0] == "file") {
      if (w.size() != 3) return fail("expected: file ID text=... or file ID hex=...");
      auto id = ParseNumber(w[1]);
      if (!id) return fail("file id " + w[1] + " is not a number");
      // Only the file lines read so far are known here. A session's data file is added later, and
      // WriteInto refuses it when a file line has taken its id.
      if (rec.FindDataFile(*id) != nullptr) return fail("file " + w[1] + " is declared twice");
      RecordArgs args;
      std::string key, value;
      if (!SplitKeyValue(w[2], key, value) || (key != "text" && key != "hex")) {
        return fail("a file takes text= or hex=");
      }
      args.Add(key, value);
      std::string why;
      auto bytes = args.Payload(&why);
      if (!bytes) return fail(why);
      rec.AddDataFile(*id, std::move(*bytes));
    } else if (w[0] == "at") {
      if (w.size() < 4) return fail("expected: at MS CHANNEL WORD [key=value ...]");
      auto time = ParseNumber(w[1]);
      if (!time || *time == 0xFFFFFFFFu) return fail("time " + w[1] + " is not a play time in ms");
      auto channel_id = ParseNumber(w[2]);
      qvxpfw::RecordedChannel* channel = channel_id ? rec.FindChannel(*channel_id) : nullptr;
      if (channel == nullptr) return fail("channel " + w[2] + " is not declared");
      // Session words are looked up before the builders, so a builder of the same name would never
      // be reached. The line is kept for later because a line further down may have an earlier
      // time.
      const auto session = DocSessionWords().find(w[3]);
      if (session != DocSessionWords().end()) {
        SessionLine l;
        l.time = *time;
        l.word = w[3];
        l.line_no = line_no;
        for (size_t i = 4; i < w.size(); ++i) {
          std::string key, value;
          if (!SplitKeyValue(w[i], key, value)) return fail("\"" + w[i] + "\" is not key=value");
          if (!KeyAllowed(session->second.keys, key)) {
            return fail(w[3] + " takes no " + key + "= (it takes: " + session->second.keys + ")");
          }
          l.args.Add(key, value);
        }
        sessions[*channel_id].push_back(std::move(l));
        continue;
      }
      if (w[3] == kShareStoreWord) {
        ShareStoreLine l;
        l.time = *time;
        l.channel = *channel_id;
        l.line_no = line_no;
        for (size_t i = 4; i < w.size(); ++i) {
          std::string key, value;
          if (!SplitKeyValue(w[i], key, value)) return fail("\"" + w[i] + "\" is not key=value");
          if (!KeyAllowed(kShareStoreKeys, key)) {
            return fail(w[3] + " takes no " + key + "= (it takes: " + kShareStoreKeys + ")");
          }
          l.args.Add(key, value);
        }
        share_stores.push_back(std::move(l));
        continue;
      }
      const RecordBuilder* builder = builders.Find(w[3]);
      if (builder == nullptr) return fail("no record kind \"" + w[3] + "\"");
      RecordArgs args;
      for (size_t i = 4; i < w.size(); ++i) {
        std::string key, value;
        if (!SplitKeyValue(w[i], key, value)) return fail("\"" + w[i] + "\" is not key=value");
        // sub= is read below for every builder, so it is accepted without standing in the
        // builder's own keys.
        if (key != "sub" && !KeyAllowed(builder->keys, key)) {
          return fail(w[3] + " takes no " + key + "= (it takes: sub " + builder->keys + ")");
        }
        args.Add(key, value);
      }
      std::string why;
      auto sub = args.Number("sub", 0, &why);
      if (!sub) return fail(why);
      qvxpfw::RecordedRecord r;
      r.time = *time;
      r.sub_code = *sub;
      r.kind = builder->kind;
      if (!builder->build(args, *time, r.bytes, &why)) return fail(w[3] + ": " + why);
      channel->records.push_back(std::move(r));
    } else {
      return fail("unknown line \"" + w[0] + "\" (channel, file, at or #)");
    }
  }
  // Channels are played one after another by id, each with its own presenter. They still compete
  // for data file ids in rec.
  for (auto& [channel, lines] : sessions) {
    if (!RunDocSession(std::move(lines), channel, base_dir, rec, error)) return false;
  }
  // Once every record is there (the session's end defaults to the last).
  for (const ShareStoreLine& l : share_stores) {
    if (!RunShareStore(l, rec, error)) return false;
  }
  // Sorting waits until here because the sessions add records after the script has been read.
  rec.SortRecords();
  out = std::move(rec);
  return true;
}

}  // namespace qvxrec
