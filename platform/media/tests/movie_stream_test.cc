// Movies named by an http:// or https:// address are streamed from their
// server: a loopback Python server (with byte ranges, as web servers
// answer) serves a clip written by mkclip; over TLS a certificate that no
// system anchor vouches for is refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/media/movie_file.h"
#include "platform/net/testing/test_pki.h"
#include "tools/mkclip/clip_writer.h"

namespace {

// Serves dir on 127.0.0.1 (over TLS with cert and key when given); the
// port and the process id come back on its first line.
constexpr char kServer[] = R"PY(
import http.server, os, ssl, sys
folder, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]
class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        path = os.path.join(folder, os.path.basename(self.path))
        if not os.path.isfile(path):
            self.send_error(404); return
        data = open(path, 'rb').read()
        start, end = 0, len(data) - 1
        r = self.headers.get('Range')
        if r and r.startswith('bytes='):
            a, _, b = r[6:].partition('-')
            start = int(a) if a else 0
            end = min(int(b), end) if b else end
            self.send_response(206)
            self.send_header('Content-Range', 'bytes %d-%d/%d' % (start, end, len(data)))
        else:
            self.send_response(200)
        self.send_header('Accept-Ranges', 'bytes')
        self.send_header('Content-Length', str(end - start + 1))
        self.end_headers()
        try: self.wfile.write(data[start:end + 1])
        except (BrokenPipeError, ConnectionResetError): pass
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
if cert:
    c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(cert, key)
    s.socket = c.wrap_socket(s.socket, server_side=True)
print(s.server_address[1], os.getpid(), flush=True)
s.serve_forever()
)PY";

class Server {
 public:
  Server(const std::string& folder, const std::string& cert = "", const std::string& key = "") {
    const std::string script = folder + "/serve.py";
    if (FILE* f = std::fopen(script.c_str(), "w")) {
      std::fputs(kServer, f);
      std::fclose(f);
    }
    // Our own fixed arguments; the folder is a temporary one of ours.
    const std::string command = "exec python3 '" + script + "' '" + folder + "' '" + cert + "' '" + key + "'";
    pipe_ = popen(command.c_str(), "r");
    if (pipe_ && std::fscanf(pipe_, "%d %d", &port_, &pid_) != 2) port_ = 0;
  }
  ~Server() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    if (pipe_) pclose(pipe_);
  }
  int port() const { return port_; }

 private:
  FILE* pipe_ = nullptr;
  int port_ = 0;
  int pid_ = 0;
};

class MovieStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    dir_ = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_stream_XXXXXX";
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    mkclip::ClipOptions o;
    o.seconds = 2;
    o.width = 64;
    o.height = 48;
    ASSERT_TRUE(mkclip::WriteClip(dir_ + "/clip.mov", o));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(MovieStreamTest, AMovieIsStreamedOverHttp) {
  Server server(dir_);
  ASSERT_GT(server.port(), 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  auto movie = platform::media::MovieFile::Open(base + "/clip.mov");
  ASSERT_NE(movie, nullptr);
  EXPECT_TRUE(movie->HasVideo());
  EXPECT_TRUE(movie->HasAudio());
  EXPECT_NEAR(movie->Duration().Seconds(), 2.0, 0.05);
  platform::gfx::Image picture;
  ASSERT_TRUE(movie->PictureAt(platform::media::TimeValue::FromSeconds(1.0), picture));
  const auto p = picture.PixelAt(picture.width() / 2, picture.height() / 2);
  EXPECT_NEAR(mkclip::FrameFromColour(p.r, p.g, p.b), 25, 1);
  EXPECT_EQ(platform::media::MovieFile::Open(base + "/missing.mov"), nullptr);
}

TEST_F(MovieStreamTest, AnUntrustedCertificateIsRefused) {
  net_testing::TestPki pki;
  const std::string cert = dir_ + "/cert.pem", key = dir_ + "/key.pem";
  net_testing::WritePem(cert, pki.valid->cert);  // issued by a CA the system does not know
  {
    FILE* f = std::fopen(key.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    PEM_write_PrivateKey(f, pki.valid->key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
  }
  Server server(dir_, cert, key);
  ASSERT_GT(server.port(), 0);
  EXPECT_EQ(platform::media::MovieFile::Open("https://127.0.0.1:" + std::to_string(server.port()) + "/clip.mov"),
            nullptr);
}

}  // namespace
