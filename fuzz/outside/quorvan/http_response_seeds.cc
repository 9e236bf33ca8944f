// Writes the seed corpus of the HTTP answer reader: one answer of each body
// form (length, chunks, to the end, none) and an interim answer.
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::vector<std::string> answers = {
      "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nmcs=10.0.0.1",
      "HTTP/1.1 600 Full\r\nContent-Length: 0\r\n\r\n",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;a=b\r\nhello\r\n0\r\nX-T: 1\r\n\r\n",
      "HTTP/1.0 200 OK\nServer: x\n\nto the end",
      "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n",
  };
  for (std::size_t i = 0; i < answers.size(); ++i)
    std::ofstream(std::string(argv[1]) + "/answer-" + std::to_string(i), std::ios::binary) << answers[i];
  return 0;
}
