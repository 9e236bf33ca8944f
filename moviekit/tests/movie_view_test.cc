#include "platform/media/movie_view.h"

#include <memory>

#include <gtest/gtest.h>

#include "moviekit/tests/fake_movie.h"
#include "platform/gfx/recording_context.h"

namespace {

using platform::gfx::Rect;
using platform::gfx::RecordingContext;

struct PictureMovie : moviekit_testing::FakeMovie {
  std::shared_ptr<const platform::media::MoviePicture> currentNativePicture() override {
    auto p = std::make_shared<platform::media::MoviePicture>();
    p->width = 40;
    p->height = 20;
    p->words.assign(words, 0xFF00FF00u);
    return p;
  }
  size_t words = 800;
};

TEST(MovieViewTest, ThePictureKeepsItsAspectCentredOrFillsTheView) {
  PictureMovie movie;
  platform::media::MovieView view(Rect(0, 0, 100, 100));
  RecordingContext none;
  view.Draw(none, view.bounds());
  EXPECT_TRUE(none.OpsOfKind(RecordingContext::OpKind::kDrawImage).empty());
  view.setMovie(&movie);
  RecordingContext rec;
  view.Draw(rec, view.bounds());
  auto draws = rec.OpsOfKind(RecordingContext::OpKind::kDrawImage);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].rect, Rect(0, 25, 100, 50));
  view.setPreservesAspectRatio(false);
  rec.Clear();
  view.Draw(rec, view.bounds());
  draws = rec.OpsOfKind(RecordingContext::OpKind::kDrawImage);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].rect, Rect(0, 0, 100, 100));
  movie.video_ = false;
  rec.Clear();
  view.Draw(rec, view.bounds());
  EXPECT_TRUE(rec.OpsOfKind(RecordingContext::OpKind::kDrawImage).empty());
}

// A space wider than the picture's aspect: the picture takes the height and
// is centred across; one taller: it takes the width and is centred down.
TEST(MovieViewTest, ThePictureIsCentredOnTheLongerSideOfItsSpace) {
  PictureMovie movie;  // 40 x 20
  const struct {
    Rect space, picture;
  } cases[] = {
      {Rect(0, 0, 200, 50), Rect(50, 0, 100, 50)},
      {Rect(0, 0, 300, 100), Rect(50, 0, 200, 100)},
      {Rect(0, 0, 60, 90), Rect(0, 30, 60, 30)},
  };
  for (const auto& c : cases) {
    platform::media::MovieView view(c.space);
    view.setMovie(&movie);
    RecordingContext rec;
    view.Draw(rec, view.bounds());
    const auto draws = rec.OpsOfKind(RecordingContext::OpKind::kDrawImage);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].rect, c.picture) << c.space.width() << " x " << c.space.height();
  }
}

// The view draws from the picture's own words: a picture holding fewer
// words than its sides say is not drawn (it would be read past its end).
TEST(MovieViewTest, APictureShortOfItsWordsIsNotDrawn) {
  PictureMovie movie;
  movie.words = 799;
  platform::media::MovieView view(Rect(0, 0, 100, 100));
  view.setMovie(&movie);
  RecordingContext rec;
  view.Draw(rec, view.bounds());
  EXPECT_TRUE(rec.OpsOfKind(RecordingContext::OpKind::kDrawImage).empty());
}

}  // namespace
