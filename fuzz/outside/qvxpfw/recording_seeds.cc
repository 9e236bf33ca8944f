// Writes the seed corpus of the recording reader: small recordings built
// from scripts by the recording tool's writer, and recordings whose record
// times were damaged after writing (the writer refuses records out of time
// order), so the reader's dropping of such records is reached from the
// start.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "tools/qvxrec/rec_script.h"

namespace {

bool Build(const std::string& script, std::vector<uint8_t>& bytes, std::string& error) {
  qvxpfw::Recording r;
  return qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), r, &error) && r.Serialize(bytes, &error);
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Where the time of record `record` of the `channel`th channel lies, by
// walking the layout: header; per channel id, name length and name, record
// count; per record time, sub code, kind, length and bytes.
bool TimeOffset(const std::vector<uint8_t>& b, size_t channel, size_t record, size_t& at) {
  size_t pos = qvxpfw::Recording::kHeaderSize;
  for (size_t c = 0;; ++c) {
    if (pos + 6 > b.size()) return false;
    pos += 4;
    const size_t name = static_cast<size_t>(b[pos] | b[pos + 1] << 8);
    pos += 2 + name;
    if (pos + 4 > b.size()) return false;
    const uint32_t count = U32(b, pos);
    pos += 4;
    for (uint32_t i = 0; i < count; ++i) {
      if (pos + 16 > b.size()) return false;
      if (c == channel && i == record) {
        at = pos;
        return true;
      }
      pos += 16 + U32(b, pos + 12);
    }
  }
}

struct Damage {
  const char* script;
  size_t channel, record;
  uint32_t time;  // what the record's time becomes
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::vector<std::vector<uint8_t>> seeds;
  const std::vector<std::string> scripts = {
      "",
      "channel 1 qvxchat\n",
      "channel 1 qvxchat\nfile 7 text=0123456789\nat 0 1 version text=1.0\nat 100 1 raw text=hi\n"
      "at 200 1 sync\nat 300 1 raw sub=2006 text=bye\n",
      "channel 2 qvxnote\nchannel 3 qvxqa\nat 5 2 events ev=1:a ev=2:b\n"
      "at 6 3 user node=1:2:ann\nat 7 3 cache p1=4 hex=00ff\nat 8 2 init session=1 file=2 text=x\n"
      "file 1 hex=00\nfile 2 text=data\n",
  };
  std::string error;
  for (size_t i = 0; i < scripts.size(); ++i) {
    std::vector<uint8_t> bytes;
    if (!Build(scripts[i], bytes, error)) {
      std::fprintf(stderr, "seed %zu: %s\n", i, error.c_str());
      return 1;
    }
    seeds.push_back(std::move(bytes));
  }
  const char* const kFour = "channel 1 qvxchat\nat 100 1 raw text=a\nat 200 1 raw text=b\n"
                            "at 300 1 raw text=c\nat 400 1 raw text=d\n";
  const char* const kTwoChannels = "channel 1 qvxchat\nchannel 2 qvxnote\nat 10 1 raw text=a\nat 20 2 raw text=b\n"
                                   "at 30 1 raw text=c\nat 40 2 raw text=d\nat 50 2 raw text=e\n"
                                   "file 3 text=kept\n";
  const Damage damages[] = {
      {kFour, 0, 1, 5000},          // one time made too large: that record goes
      {kFour, 0, 2, 50},            // one time made too small
      {kFour, 0, 0, 0xFFFFFFFEu},   // the first record after every other
      {kTwoChannels, 1, 1, 1},      // the second channel damaged, the first whole
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    if (!Build(d.script, bytes, error) || !TimeOffset(bytes, d.channel, d.record, at)) {
      std::fprintf(stderr, "damaged seed: %s\n", error.empty() ? "no such record" : error.c_str());
      return 1;
    }
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<uint8_t>(d.time >> (8 * k));
    // The seed must read with a record dropped, or it reaches nothing new.
    qvxpfw::Recording r;
    if (!r.Parse(std::span<const uint8_t>(bytes), &error) || r.channels().size() <= d.channel ||
        r.channels()[d.channel].damage.empty()) {
      std::fprintf(stderr, "damaged seed does not read as damaged: %s\n", error.c_str());
      return 1;
    }
    seeds.push_back(std::move(bytes));
  }
  // Inputs the target once stopped on (a record uncovered as the last past
  // the others' end by one end rule and left by the other): read whole, and
  // damaged.
  for (const char* hex : {"5156585201000000020000000100000001000000070071767863686174020000"
                          "000af7000000000000ec03000015000000010013000000000000000a00000000"
                          "0101000000611df6004100000000ec0300000000000000ec000007007176786e"
                          "6f7465010000000000000000000000ec030000000000000003090000000000",
                          "515658520100000002000000010000e803020000070071767863686174020000"
                          "000a00000000000000ec03000000000000001e610000000000ec030000000000"
                          "000000006e0100796e6f74001400000000000000ec0300001500000001001300"
                          "000000000001000000ff707401000000ff"}) {
    std::vector<uint8_t> bytes;
    for (const char* h = hex; h[0] != 0 && h[1] != 0; h += 2) {
      bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(h, 2), nullptr, 16)));
    }
    seeds.push_back(std::move(bytes));
  }
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream(std::string(argv[1]) + "/recording-" + std::to_string(i) + ".qvxrec", std::ios::binary)
        .write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
  }
  return 0;
}
