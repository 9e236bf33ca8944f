// Writes the seed corpus of http_url_fuzz: URLs of each form the parser
// knows (ports, IPv6 hosts, queries, refused credentials), some followed by
// a host for SetNameAndPort.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* const urls[] = {
      "http://example.test",
      "https://example.test/",
      "http://example.test:8080/a/b?c=d",
      "https://[::1]:8443/x",
      "http://[fe80::1]/",
      "http://host?q=1",
      "http://user:pw@host/",
      "https://host:0/",
      "http://host:65536/",
      "ftp://host/",
      "http://host/path\nother.test:9000",
      "https://host/\n[::1]:443",
      "http://host/\nbad host",
  };
  int n = 0;
  for (const char* u : urls) {
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    const std::string s = u;
    const bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    if (std::fclose(f) != 0 || !ok) return 1;
  }
  return 0;
}
