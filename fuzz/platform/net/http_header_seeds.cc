// Seeds for the header reader: answers' header blocks as servers send them,
// with one, repeated, listed, hostile and interim lengths.
#include <string>
#include <vector>

#include "fuzz/seed_writer.h"

// Each answer becomes one numbered seed under argv[1]; a wrong argument count returns 2 and the
// first failed write returns 1.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // Some entries hold two status lines: after the 302 with length 0 the target expects no known
  // length, so the 5 that follows is no conflict. 9223372036854775807 is INT64_MAX, the largest
  // length the target accepts.
  const char* answers[] = {
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 42\r\n\r\n",
      "HTTP/1.1 200 OK\r\ncontent-length:7\r\nCONTENT-LENGTH: 7, 7\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 5\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n",
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length:\t12 \r\n\r\n",
      "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n",
      "HTTP/1.0 200 OK\nContent-Length: 1,,1\n\n",
      "HTTP/2 200\r\ncontent-length: \r\n\r\n",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
  };
  int n = 0;
  // The copy into a string measures up to the terminator, which therefore stays out of the seed.
  for (const std::string text : answers)
    if (!fuzzseeds::WriteSeed(argv[1], n++, std::vector<uint8_t>(text.begin(), text.end()))) return 1;
  return 0;
}
