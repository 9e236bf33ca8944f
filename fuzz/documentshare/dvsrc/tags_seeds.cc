// Seeds for the tags target: a document tag set and read back whole and
// cut, a group set and applied, and a clear between two sets.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Collects ops for the target by chained calls. Each op writes its fields in full, even those its
// kind ignores, because the target reads them all before it acts.
struct Script {
  std::vector<uint8_t> bytes;
  Script& Op(uint8_t kind, uint8_t key, const std::string& name, const std::string& value, uint8_t size) {
    bytes.push_back(kind);
    bytes.push_back(key);
    bytes.push_back(static_cast<uint8_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(static_cast<uint8_t>(value.size()));
    bytes.insert(bytes.end(), value.begin(), value.end());
    bytes.push_back(size);
    return *this;
  }
};

void Save(const std::string& dir, const std::string& name, const Script& s) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(s.bytes.data(), 1, s.bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  // Kind 0 sets and kind 2 reads. The name is stored bracketed, so "[itfn link]" finds it and the
  // bare name must not. Size 4 leaves room for "htt" and the terminator.
  Save(dir, "set-get", Script().Op(0, 1, "itfn link", "https://h\xC3\xA9", 64).Op(2, 1, "[itfn link]", "", 64)
                           .Op(2, 1, "[itfn link]", "", 4).Op(2, 1, "itfn link", "", 8));
  // Key 0xFF reaches the group calls as the signed value -1. Applying with it passes 1 as the
  // second argument (255 % 2), with key 0 it passes 0.
  Save(dir, "group", Script().Op(1, 0xFF, "[teleconference info]", "call 555", 0).Op(3, 0xFF, "", "", 0)
                         .Op(1, 0xFF, "[teleconference info]", "call 556", 0).Op(3, 0, "", "", 0));
  // The read after kind 4 must find nothing. The last one, with size 1, must find the tag but get
  // an empty string.
  Save(dir, "clear", Script().Op(0, 7, "[a]", "1", 0).Op(4, 0, "", "", 0).Op(2, 7, "[a]", "", 2)
                         .Op(0, 7, "a", "", 1).Op(2, 7, "[a]", "", 1));
  return 0;
}
