// The stream object's player over the movie framework: one CAVPlayer per
// object, holding the framework's movie player and, for a source, the
// movie it opened and the tap session that hands the decoded pictures and
// sound to the player's proxy. A listener has no movie; its status view,
// position, duration, size and volume follow what the object learns from
// the session, through the player's property dictionary.
//
// Reference counted (RefObject): the object holds one reference, an open
// in progress another, because opening turns the run loop. Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "embedded/embedstream/common/svs_notify_sink.h"
#include "embedded/embedstream/common/svs_records.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/rect.h"
#include "platform/gfx/size.h"

class AVUIProxy;
class QTVideoPlayer;
class TNDMovieKitSession;
namespace platform::media {
class Movie;
}
namespace platform::ui {
class View;
}

// Property keys; each value is its own name.
extern const char* const kAVMovieFPSProperty;
extern const char* const kAVMovieStatusProperty;
extern const char* const kAVMediaVolumeProperty;
extern const char* const kAVMovieCurTimeProperty;
extern const char* const kAVMovieDurationProperty;
extern const char* const kAVMovieSizeHeightProperty;
extern const char* const kAVMediaSizeWidthProperty;
extern const char* const kAVMediaMediaTypeProperty;
extern const char* const kAVMediaQVXModeProperty;
extern const char* const kAVMovieActiveProperty;
extern const char* const kAVMMPFailoverProcessing;
extern const char* const kAVAllowEnterFitMode;
extern const char* const kAVMovieEmbedMode;
extern const char* const kAVMovieCurrentPresenterRole;

// A property value: a number (boolean, integer or floating point).
using AVPropertyValue = std::variant<bool, int64_t, double>;
int64_t AVPropertyInt(const AVPropertyValue* value);
double AVPropertyFloat(const AVPropertyValue* value);
// A number whose value is true (non-zero).
bool AVPropertyTrue(const AVPropertyValue* value);

class RefObject {
 public:
  RefObject() = default;
  RefObject(const RefObject&) = delete;
  RefObject& operator=(const RefObject&) = delete;
  virtual ~RefObject() = default;
  void retain() { ++count_; }
  // Deletes the object when the count reaches 0; answers the new count.
  int32_t release() {
    const int32_t n = --count_;
    if (n == 0) delete this;
    return n;
  }
  int32_t retainCount() const { return count_; }

 private:
  int32_t count_ = 1;
};

// The stream player's interface, in slot order.
class CPlayerBase {
 public:
  CPlayerBase(ISVSPlayerNotifySink* sink, MM_MEDIASTREAMING_CHANNLE_TYPE type) : m_pSink(sink), m_nStreamType(type) {}
  virtual ~CPlayerBase() = default;
  virtual bool Play() = 0;
  virtual bool Pause() = 0;
  virtual bool Stop() = 0;
  virtual bool Seek(float position) = 0;
  virtual int32_t GetStatus() = 0;
  virtual void SetVolume(int32_t volume) = 0;
  virtual int32_t GetVolume() = 0;
  virtual int32_t GetMinVolume() = 0;
  virtual int32_t GetMaxVolume() = 0;
  virtual void SetMute(bool mute) = 0;
  virtual bool GetMute() = 0;
  virtual void SetQVXMode(bool mode) = 0;
  virtual float GetDuration() = 0;
  virtual float GetCurrentPos() = 0;
  virtual double fps() = 0;
  virtual bool IsFullscreen() { return m_bFullscreen; }
  virtual void setFullscreen(bool full) = 0;
  virtual bool deactive() = 0;
  virtual bool active() = 0;
  virtual int32_t mediaContent() = 0;
  virtual int32_t RenderFileName(const std::string& path) = 0;
  virtual void onSVSStateChanged(int32_t state) = 0;
  virtual void CreateUI() = 0;
  virtual void setFrame(const platform::gfx::Rect& rect) = 0;
  virtual void parentViewChanged(platform::ui::View* view) = 0;
  virtual platform::ui::View* getListenRenderView() = 0;
  virtual MM_MEDIASTREAMING_CHANNLE_TYPE getStreamType() { return m_nStreamType; }
  virtual ISVSPlayerNotifySink* sink() { return m_pSink; }
  virtual void SetDuration(float seconds) = 0;
  virtual bool mediaSize(platform::gfx::Size* size) = 0;
  virtual bool isActive() = 0;
  virtual bool isPlaying() = 0;
  virtual bool isFailoverProcessing() = 0;
  virtual void setFailoverStatus(bool flag) = 0;
  virtual bool isAllowEnterFit() = 0;
  virtual void setAllowEnterFit(bool flag) = 0;
  virtual bool setMovie(std::unique_ptr<platform::media::Movie> movie) = 0;
  virtual platform::media::Movie* movie() = 0;
  virtual void playerStatusChanged() = 0;
  virtual void videoSizeChanged() = 0;
  virtual const AVPropertyValue* propertyWithKey(const std::string& key) = 0;
  virtual void setPropertyWithKey(const std::string& key, AVPropertyValue value) = 0;
  virtual void onPDDataFinish() = 0;

 protected:
  ISVSPlayerNotifySink* m_pSink;
  MM_MEDIASTREAMING_CHANNLE_TYPE m_nStreamType;
  bool m_bFullscreen = false;
  platform::ui::View* m_pParentView = nullptr;
};

// The status-view types (of the movie player) for a streaming state and
// for a listener's remote play status, before the playback-mode override.
int32_t StatusViewTypeForState(bool source, int32_t state, bool failover, int32_t media_type);
int32_t StatusViewTypeForPlayStatus(const AVPropertyValue* status, int32_t media_type);

class CAVPlayer : public CPlayerBase, public RefObject {
 public:
  CAVPlayer(ISVSPlayerNotifySink* sink, MM_MEDIASTREAMING_CHANNLE_TYPE type);
  ~CAVPlayer() override;

  bool Play() override;
  bool Pause() override;
  bool Stop() override;
  bool Seek(float position) override;
  int32_t GetStatus() override;
  void SetVolume(int32_t volume) override;
  int32_t GetVolume() override;
  int32_t GetMinVolume() override { return 0; }
  int32_t GetMaxVolume() override { return 100; }
  void SetMute(bool mute) override { SetVolume(mute ? 0 : 100); }
  bool GetMute() override { return GetVolume() == 0; }
  void SetQVXMode(bool mode) override;
  float GetDuration() override;
  float GetCurrentPos() override;
  double fps() override;
  void setFullscreen(bool full) override;
  bool deactive() override;
  bool active() override;
  int32_t mediaContent() override;
  // 0 when the movie opened (or one is open already), else the failure.
  // Throws AVInstanceDestoriedException when the player was released
  // while the open turned the run loop.
  int32_t RenderFileName(const std::string& path) override;
  void onSVSStateChanged(int32_t state) override;
  void CreateUI() override;
  void setFrame(const platform::gfx::Rect& rect) override;
  void parentViewChanged(platform::ui::View* view) override;
  platform::ui::View* getListenRenderView() override;
  void SetDuration(float seconds) override;
  bool mediaSize(platform::gfx::Size*) override { return true; }
  bool isActive() override;
  bool isPlaying() override;
  bool isFailoverProcessing() override;
  void setFailoverStatus(bool flag) override;
  bool isAllowEnterFit() override;
  void setAllowEnterFit(bool flag) override;
  bool setMovie(std::unique_ptr<platform::media::Movie> movie) override;
  platform::media::Movie* movie() override { return movie_.get(); }
  void playerStatusChanged() override;
  void videoSizeChanged() override;
  const AVPropertyValue* propertyWithKey(const std::string& key) override;
  void setPropertyWithKey(const std::string& key, AVPropertyValue value) override;
  void onPDDataFinish() override;

  bool isPresenter();
  void SetPresenter(bool presenter);
  void showEmbedControlbar(bool show);
  bool movieOpened();
  void resetFormatSendStatus();
  QTVideoPlayer* videoPlayer() const { return movie_player_.get(); }
  AVUIProxy* proxy() const { return proxy_.get(); }
  TNDMovieKitSession* session() const { return session_.get(); }
  void startPlay();
  void setSink(ISVSPlayerNotifySink* sink);

 private:
  std::unique_ptr<QTVideoPlayer> movie_player_;
  std::unique_ptr<TNDMovieKitSession> session_;
  std::unique_ptr<platform::media::Movie> movie_;
  std::unique_ptr<AVUIProxy> proxy_;
  std::map<std::string, AVPropertyValue> properties_;
  platform::ScopedTimer unmute_later_;
  platform::ScopedTimer status_view_later_;
};
