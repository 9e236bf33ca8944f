/*
 * Checks the list of movie and sound file types from both sides: which names it must and must not
 * hold, and that clips of five listed types, written by mkclip, really open in MovieFile.
 */
#include "platform/media/movie_file_types.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/media/movie_file.h"
#include "tools/mkclip/clip_writer.h"

namespace {

// A linear search, so membership does not depend on the list being sorted.
bool Has(const std::vector<std::string>& list, const std::string& t) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

TEST(MovieFileTypesTest, MovieAndSoundContainersOnlySortedOnce) {
  const auto& types = platform::media::MovieFileTypes();
  EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
  // adjacent_find sees only neighbouring duplicates; the sorted order checked just before puts
  // equal names side by side.
  EXPECT_EQ(std::adjacent_find(types.begin(), types.end()), types.end());
  for (const char* t : {"mov", "qt", "mp4", "m4a", "m4v", "3gp", "mkv", "webm", "avi", "flv", "ogg", "mp3", "wav",
                        "aiff", "mpg", "mpeg", "wmv", "flac", "aac", "dv"})
    EXPECT_TRUE(Has(types, t)) << t;
  // Documents, pictures, subtitles and text that FFmpeg also reads.
  for (const char* t : {"txt", "png", "jpg", "bmp", "gif", "avif", "srt", "sub", "vtt", "doc", "pdf"})
    EXPECT_FALSE(Has(types, t)) << t;
  // The same address on a second call: callers share one list.
  EXPECT_EQ(&types, &platform::media::MovieFileTypes());
}

// What the list names, the movie layer opens.
TEST(MovieFileTypesTest, ClipsOfListedTypesOpen) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/movie_types_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  mkclip::ClipOptions o;
  o.seconds = 1;
  o.width = 64;
  o.height = 48;
  struct Case {
    const char* type;
    bool video, audio;
  };
  // MP4 keeps no plain PCM sound: its clip is pictures only.
  const Case cases[] = {{"mov", true, true}, {"mp4", true, false}, {"mkv", true, true}, {"avi", true, true},
                        {"wav", false, true}};
  for (const Case& c : cases) {
    // A type missing from the list ends the test here, before a clip is made for it.
    ASSERT_TRUE(Has(platform::media::MovieFileTypes(), c.type)) << c.type;
    o.video = c.video;
    o.audio = c.audio;
    // The type reaches WriteClip only as the path's extension.
    const std::string path = dir + "/clip." + c.type;
    std::string error;
    ASSERT_TRUE(mkclip::WriteClip(path, o, &error)) << c.type << ": " << error;
    // EXPECT lets the remaining types be tried when one does not open.
    EXPECT_NE(platform::media::MovieFile::Open(path), nullptr) << c.type;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
