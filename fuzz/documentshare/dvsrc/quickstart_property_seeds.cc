// Seeds for the quick-start property target: each control kind with its
// parameters, then a get and a set of its own name and of another.
#include <cstdio>
#include <string>

namespace {

void Save(const std::string& dir, const std::string& name, const std::string& bytes) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string Seed(const std::string& kind, const std::string& params, char getKind, char setKind) {
  std::string s = kind;
  s.push_back('\0');
  s += "%TNDQS_RUN_BGN%" + params + "%TNDQS_RUN_END%";
  s.push_back('\0');
  s += std::string(1, getKind) + "\x01" + "Ctl1";
  s.push_back('\0');
  s += std::string(1, static_cast<char>(0x80 | setKind)) + "\x03" + "Ctl1";
  s.push_back('\0');
  s += std::string(1, getKind) + std::string(1, '\0') + "Other";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  // Kinds are the byte % 8 - 1: 2 enabled, 3 text, 4 checked, 6 label.
  Save(dir, "checkbox", Seed("Tandor QS Checkbox", "Ctl1%TNDQS_RUN_SPR%CHECKED", 4, 4));
  Save(dir, "hyperlink", Seed("Tandor QS Hyperlink", "Ctl1%TNDQS_RUN_SPR%http://a%TNDQS_RUN_SPR%Link", 3, 3));
  Save(dir, "imagebutton", Seed("Tandor QS Image Button", "Ctl1%TNDQS_RUN_SPR%Label", 6, 2));
  Save(dir, "textbutton", Seed("Tandor QS Text Button", "Ctl1", 2, 7));
  return 0;
}
