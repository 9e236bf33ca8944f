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

#include "platform/base/testing/loopback_file_server.h"
#include "platform/media/movie_file.h"
#include "platform/net/testing/test_pki.h"
#include "tools/mkclip/clip_writer.h"

namespace {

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
  qvx_testing::LoopbackFileServer server(dir_);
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
  qvx_testing::LoopbackFileServer server(dir_, cert, key);
  ASSERT_GT(server.port(), 0);
  EXPECT_EQ(platform::media::MovieFile::Open("https://127.0.0.1:" + std::to_string(server.port()) + "/clip.mov"),
            nullptr);
}

}  // namespace
