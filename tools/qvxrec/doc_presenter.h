// A presenter's session as the recording tool plays it: a viewer
// application with its conference data view, connected to the recording
// engine and recording from the start, driven the way the viewer drives it
// when its user shares a stored document, turns pages, plays build steps,
// annotates, points and zooms. Each action goes through the document's
// own operations and the view's senders, so the recorder writes what a
// live session would.
//
// Annotations and pointers are drawn as the presenter's tools draw them:
// the finished gesture, in pixels of the page view, goes to the viewer's
// annotation tool input, which makes the object of the current page. Their
// points are given here in page twips and land on the view's pixel grid
// (the nearest pixel at the view's zoom; 15 twips a pixel at zoom 1).
//
// Embedded media objects (movies, sound clips) run as on the presenter's
// machine: the session links the embedded-object runtime to its viewer
// and gives the objects a page canvas of their own, so an object the
// presenter turns to loads its bundle, opens the file its document
// carries and publishes it to the recording. The runtime's links are
// process-wide: one presenter at a time. A streamed-movie object streams
// over the session's media-streaming session (stream_session.h), which
// the session runs as the meeting's host would.
//
// Every call into the viewer is in this class (doc_presenter.cc), so that
// it can move onto the viewer object once that does these things itself.
// Times are set by the caller on the engine before each action.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "tools/qvxrec/doc_rec_engine.h"
#include "tools/qvxrec/stream_session.h"

class CDvApp;
class CDvRemoteView;
class CPDDocument;
class CPDNodeBase;
class CPDObject;
class CPDQvxRecord;
class CPDWbPage;
namespace platform::ui {
class View;
}

namespace qvxrec {

class DocPresenter {
 public:
  enum class Stroke { kPen, kHighlighter };
  struct Colour {
    uint8_t red = 0, green = 0, blue = 0;
  };
  struct Point {
    int16_t x = 0, y = 0;
  };

  DocPresenter();
  ~DocPresenter();
  DocPresenter(const DocPresenter&) = delete;
  DocPresenter& operator=(const DocPresenter&) = delete;

  DocRecordingEngine& engine() { return engine_; }
  // The shared document; null before Share.
  CPDDocument* document() const { return doc_.get(); }
  // The session's recorder, recording from construction on.
  CPDQvxRecord& recorder();
  // The media-streaming session of its streamed-movie objects.
  const StreamSession& streaming() const { return *streaming_; }

  // Opens the stored document at path as document docId, announces it
  // with every page and shows its first page.
  bool Share(const std::string& path, uint32_t docId, std::string* error);
  // Shows page (0-based) of the shared document.
  bool TurnTo(uint32_t page, std::string* error);
  // The next build step of the current page as the presenter's click
  // plays it: the page's current build group at its current step, moving
  // on to the next group once a group's steps are all shown.
  bool NextBuildStep(std::string* error);
  // A build step of the current page named by shape group and step index.
  bool BuildStep(uint32_t shapeGroup, uint32_t step, std::string* error);
  // Annotations of the current page, in twips.
  bool DrawStroke(Stroke kind, const std::vector<Point>& points, Colour colour, int16_t width,
                  std::string* error);
  bool DrawRectangle(Point from, Point to, Colour colour, int16_t width, std::string* error);
  bool DrawText(Point at, const std::u16string& text, Colour colour, int16_t height, std::string* error);
  bool ShowPointer(Point at, Colour colour, std::string* error);
  // Zoom of the current page in percent.
  bool Zoom(uint32_t percent, std::string* error);
  // The presenter shows the current page at percent (25 to 400) from the
  // page point at (twips) and synchronises every attendee's view to it.
  bool ShowViewport(Point at, uint32_t percent, std::string* error);
  // The presenter fits the current page whole into the view again and
  // synchronises every attendee's view to it.
  bool FitPage(std::string* error);
  // The next step of the current page's animation, as the presenter's
  // space key plays it; a press at a point of the page (twips), which plays
  // the sequence the shape there triggers.
  bool AnimationStep(std::string* error);
  bool Press(Point at, std::string* error);
  // The presenter's controls of media object objectId of the current
  // page, as its player's strip gives them: play or pause at a position
  // (-1: where it stands), seek to one, stop. Positions are the object's
  // own: ms of a clip or a Flash video, the frame of a Flash movie. The object's player
  // obeys and the object sends the scene to everybody, which the view
  // records. False (error set) without such an object or when it is not
  // running.
  enum class MediaScene { kStop = 2, kPause = 3, kPlay = 4, kSeek = 6 };
  bool Media(uint32_t objectId, MediaScene scene, int32_t position, std::string* error);

  // The session plays on to ms in steps of 30 ms of its clock, each step
  // at its own time on the engine: the main loop runs its due timers and
  // tasks, and the current page's animation ticks. A session that shows an
  // animated page or shares a document with embedded objects runs the
  // main run loop on its own clock and leaves it on the system's: a caller
  // with a clock of its own sets it again after the session.
  void PlayUntil(uint32_t ms);

 private:
  bool Ready(std::string* error) const;
  // A finished gesture of annotation tool `tool` through the viewer.
  bool Draw(int32_t tool, void* record, void* extra1, void* extra2, std::string* error);
  // The page the presenter sees: an animated page is shown on it.
  class PageScreen;
  CPDWbPage* AnimatedPage(std::string* error) const;
  void ShowOnScreen(CPDWbPage* page);
  // The document's viewport to the attendees.
  bool SyncView();
  // The main loop goes onto the session's clock (once).
  void UseSessionClock();
  // What the embedded-object runtime asks of the viewer.
  class CommApp;

  DocRecordingEngine engine_;
  std::unique_ptr<CDvApp> app_;
  std::unique_ptr<CPDObject> target_;
  std::unique_ptr<CDvRemoteView> view_;
  std::unique_ptr<CPDDocument> doc_;
  // The session's clock, from its first animated page on; the main loop
  // goes back to the caller's clock after.
  std::unique_ptr<platform::ManualClock> clock_;
  platform::Clock* callers_clock_ = nullptr;  // the main loop's before clock_
  const platform::Clock* callers_process_clock_ = nullptr;  // the process's before clock_
  uint32_t now_ = 0;
  // The document's zoom before a viewport was shown (-1: none shown).
  double saved_zoom_ = -1;
  std::unique_ptr<PageScreen> screen_;
  // The page canvas the embedded objects' views sit in, and the runtime's
  // link to this session (set for the session's life).
  std::unique_ptr<platform::ui::View> canvas_;
  std::unique_ptr<CommApp> comm_;
  std::unique_ptr<StreamSession> streaming_;
  // The object tree's root while the session has made it (none when the
  // process has one already).
  std::unique_ptr<CPDNodeBase> root_;
};

}  // namespace qvxrec
