// Seeds for the page message fuzz target: a full message, missing and
// mistyped fields, an array and plain text.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const char* const texts[] = {
      R"({"action": 3, "result": 1, "meetingKey": "123456789"})",
      R"({"result": 2})",
      R"({"action": "3", "result": 1.5, "meetingKey": 12})",
      R"([1, 2, 3])",
      "action=3",
  };
  int i = 0;
  for (const char* t : texts) {
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    std::fputs(t, f);
    std::fclose(f);
  }
  return 0;
}
