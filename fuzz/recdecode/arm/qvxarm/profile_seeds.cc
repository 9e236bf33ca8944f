// Writes the profile fuzz target's seeds with our own profile writer.
#include <string>

#include "recdecode/arm/qvxarm/mcsutil.h"

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const std::string one = dir + "/one";
  write_init_file(one.c_str(), "S", "k", "v");
  const std::string many = dir + "/many";
  write_init_file(many.c_str(), "T", "x", "'quoted'");
  write_init_file(many.c_str(), "S", "k", "\" spaced \"");
  write_init_file(many.c_str(), "S", "other", "1");
  write_init_file(many.c_str(), "U", "k", std::string(3000, 'l').c_str());
  return 0;
}
