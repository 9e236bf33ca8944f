// One sharing session of a recording: what the index records said about it
// (legacy key frames; ASP data, cache and key-frame records grouped per data
// file; the map from record id to record) and the byte ranges a sub-window
// of the timeline needs, with the key frame a jump starts from and the
// cache records each record depends on. Single-threaded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"

enum : uint32_t { kASPIndexData = 20, kASPIndexCache = 23 };

// One recorded ASP record.
struct tagASPDataIndex {
  uint32_t fileId = 0;
  uint32_t offset = 0;
  uint32_t id = 0;
  std::vector<uint32_t> depends;  // cache ids
  uint32_t type = kASPIndexData;
  uint32_t time = 0;
  uint32_t position = 0;  // within its file's array
  int carried = 0;        // 1: copied into the previous session
  tagASPDataIndex* next = nullptr;
};

struct tagASPKeyFrame {
  uint32_t fileId = 0;
  std::vector<tagASPDataIndex*> resolved;  // one per id, null until first used
  uint32_t time = 0;
  std::vector<uint32_t> depends;
};

struct tagKeyFrame {
  uint32_t fileId = 0;
  uint32_t offset = 0;
  uint32_t time = 0;
};

// Cache ids already requested (the values stay null).
class CASPCacheMap {
 public:
  virtual ~CASPCacheMap() = default;
  void Add(uint32_t id, tagASPDataIndex* index) { map_.emplace(id, index); }
  bool Find(uint32_t id, tagASPDataIndex** index = nullptr) const;
  void RemoveAll() { map_.clear(); }
  void Cleanup() { map_.clear(); }
  size_t Size() const { return map_.size(); }

 private:
  std::map<uint32_t, tagASPDataIndex*> map_;
};

// Record id to record; the first record with an id keeps it.
class CASPDataIndexMap {
 public:
  virtual ~CASPDataIndexMap() = default;
  void Add(uint32_t id, tagASPDataIndex* index) { map_.emplace(id, index); }
  tagASPDataIndex* Find(uint32_t id) const;
  size_t Size() const { return map_.size(); }
  void Cleanup() { map_.clear(); }

 private:
  std::map<uint32_t, tagASPDataIndex*> map_;
};

class CDataPerFile {
 public:
  virtual ~CDataPerFile() = default;
  uint32_t endTime = 0;    // latest time added
  uint32_t startTime = 0;  // time of the first item
  uint32_t fileId = 0;
};

class CASPDataIndexPerFile : public CDataPerFile {
 public:
  void AddASPDataIndex(std::unique_ptr<tagASPDataIndex> index, int carried);
  size_t GetDataIndexCount() const { return indexes_.size(); }
  tagASPDataIndex* GetDataIndexAt(size_t i) const { return indexes_[i].get(); }
  bool HoldsOffset(uint32_t offset) const { return offsets_.count(offset) != 0; }
  void Cleanup() {
    indexes_.clear();
    offsets_.clear();
  }

  uint32_t lastId = 0;
  uint32_t firstId = 0;

 private:
  std::vector<std::unique_ptr<tagASPDataIndex>> indexes_;
  std::set<uint32_t> offsets_;
};

class CASPKeyFramePerFile : public CDataPerFile {
 public:
  void AddASPKeyFrame(std::unique_ptr<tagASPKeyFrame> kf) { keyFrames_.push_back(std::move(kf)); }
  size_t GetKeyFrameCount() const { return keyFrames_.size(); }
  tagASPKeyFrame* GetKeyFrameAt(size_t i) const { return keyFrames_[i].get(); }
  void Cleanup() { keyFrames_.clear(); }

 private:
  std::vector<std::unique_ptr<tagASPKeyFrame>> keyFrames_;
};

// What a request hands a session besides its window.
struct AsRequestMode {
  int jump = 0;
  uint32_t jumpTime = 0;
  int download = 0;
  int rangeOffset = 0;
};

class CAsQvx2Session {
 public:
  CAsQvx2Session(uint32_t start, uint32_t end) : m_dwEndTime(end), m_dwStartTime(start) {}
  virtual ~CAsQvx2Session() { Cleanup(); }
  CAsQvx2Session(const CAsQvx2Session&) = delete;
  CAsQvx2Session& operator=(const CAsQvx2Session&) = delete;

  void SetPlaybackedCache(CASPCacheMap* set) { m_pPlaybackedCache = set; }

  int AddKeyFrame(std::unique_ptr<tagKeyFrame> kf);
  int ParseASPKeyFrameData(uint32_t fileId, uint32_t offset, uint32_t time, std::span<const uint8_t> data,
                           uint32_t id);
  int ParseASPDataIndexData(uint32_t type, uint32_t fileId, uint32_t offset, uint32_t time,
                            std::span<const uint8_t> data, int carried);
  int AddASPDataIndex(std::unique_ptr<tagASPDataIndex> index, int carried);
  void AddASPKeyFrame(std::unique_ptr<tagASPKeyFrame> kf);
  void SetASPStartTime(uint32_t time) {
    if (!m_keyFrames.empty()) m_dwASPStartTime = time;
  }

  // Appends this session's ranges for [start, end] and may move start (to a
  // key frame) and end. Answers 0.
  int NotifyRequestData(uint32_t& start, uint32_t& end, std::vector<tagReqFileInfo>& ranges,
                        const AsRequestMode& mode);

  // Appends the cache records that the data records stamped at time need
  // and that this playback has not asked for yet (played-back set).
  void CalcDependingCacheAt(uint32_t time, std::vector<tagReqFileInfo>& ranges);

  size_t GetIndexDataCount() const { return m_idMap.Size(); }
  tagASPDataIndex* SearchASPDataIndex(uint32_t id) const { return m_idMap.Find(id); }
  uint32_t GetASPDataFileIndexById(uint32_t fileId) const;
  void Cleanup();

  uint32_t GetStartTime() const { return m_dwStartTime; }
  uint32_t GetEndTime() const { return m_dwEndTime; }
  void SetEndTime(uint32_t t) { m_dwEndTime = t; }
  uint32_t GetASPStartTime() const { return m_dwASPStartTime; }
  int HasASP() const { return m_bHasASP; }
  void SetHasASP() { m_bHasASP = 1; }
  size_t GetKeyFrameCount() const { return m_keyFrames.size(); }
  CASPCacheMap& DownloadedCache() { return m_downloadedCache; }

 private:
  // Legacy key frames used for [start, end]: the first and how many.
  void CalcRequestedKeyFrame(uint32_t start, uint32_t end, int jump, size_t* first, size_t* count) const;
  void CalcRequestedFileInfo(size_t first, size_t count, std::vector<tagReqFileInfo>& ranges) const;
  // Legacy ranges; true when the session's last key frame was used. Moves
  // start to the first used key frame; *after is the first key frame after
  // the used ones (null when none was used or none follows).
  bool RequestLegacy(uint32_t& start, uint32_t end, int jump, std::vector<tagReqFileInfo>& ranges,
                     const tagKeyFrame** after) const;
  bool IsLastKeyFrameForMixMode(const tagKeyFrame& kf, uint32_t* stop) const;
  void NotifyRequestDataWithMixData(uint32_t& start, uint32_t& end, std::vector<tagReqFileInfo>& ranges,
                                    const AsRequestMode& mode);
  void NotifyRequestDataASP(uint32_t& start, uint32_t end, std::vector<tagReqFileInfo>& ranges,
                            const AsRequestMode& mode);
  tagASPKeyFrame* CalcPreviousKeyFrameASP(uint32_t jumpTime, uint32_t end) const;
  void CalcRequestedFileInfoASPByKeyFrame(tagASPKeyFrame& kf, std::vector<tagReqFileInfo>& ranges, int download);
  void CalcRequestedFileInfoASP(uint32_t start, uint32_t end, std::vector<tagReqFileInfo>& ranges, int download);
  void CalcRequestedFileInfoASPForOnlineDownload(uint32_t start, uint32_t end,
                                                 std::vector<tagReqFileInfo>& ranges) const;
  bool IsASPCacheDownloaded(uint32_t id, int download) const;
  void DownloadASPCache(uint32_t id, std::vector<tagReqFileInfo>& ranges, int download);
  void CheckDependingCache(const tagASPDataIndex& index, std::vector<tagReqFileInfo>& ranges, int download);

  uint32_t m_dwASPStartTime = 0;
  CASPCacheMap m_downloadedCache;
  CASPCacheMap* m_pPlaybackedCache = nullptr;
  std::vector<std::unique_ptr<CASPDataIndexPerFile>> m_dataFiles;
  std::vector<std::unique_ptr<CASPKeyFramePerFile>> m_keyFrameFiles;
  std::vector<std::unique_ptr<tagKeyFrame>> m_keyFrames;
  CASPDataIndexMap m_idMap;
  uint32_t m_dwEndTime;
  uint32_t m_dwStartTime;
  int m_bHasASP = 0;
};

// The range of one data index: to the next index of its file, or to the
// end of the file for the last one.
tagReqFileInfo RangeOfDataIndex(const tagASPDataIndex& index);
