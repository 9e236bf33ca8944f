/*
 * Holds one session's index of screen data and turns a time window into the file ranges that must
 * be read for it. Index entries go in first and build per-file lists, joined by an id map of plain
 * pointers; NotifyRequestData then walks those lists and appends ranges, which the playback
 * controller merges and sends. Legacy key frames and ASP records are kept apart, and a nonzero ASP
 * start time splits a window between them. Two sets of cache ids, one for playback and one for
 * downloads, keep a cache already asked for from being asked for again.
 */
#include "mediachannels/appshare/as_qvx2_session.h"

#include <algorithm>

#include "mediachannels/appshare/as_index_entry.h"

// True says only that the id is in the set. DownloadASPCache stores null with each id, so a caller
// must not rely on the pointer it gets back.
bool CASPCacheMap::Find(uint32_t id, tagASPDataIndex** index) const {
  auto it = map_.find(id);
  if (it == map_.end()) return false;
  if (index != nullptr) *index = it->second;
  return true;
}

tagASPDataIndex* CASPDataIndexMap::Find(uint32_t id) const {
  auto it = map_.find(id);
  return it == map_.end() ? nullptr : it->second;
}

// Records must arrive in file order, because linking each one to the one before is what later
// gives that one its length.
void CASPDataIndexPerFile::AddASPDataIndex(std::unique_ptr<tagASPDataIndex> index, int carried) {
  index->position = static_cast<uint32_t>(indexes_.size());
  if (indexes_.empty()) {
    firstId = index->id;
  } else {
    indexes_.back()->next = index.get();
  }
  // A carried record belongs to the following session and is here only to close the last piece of
  // this one, so it must not stretch the time this file covers.
  if (!carried) endTime = index->time;
  lastId = index->id;
  index->carried = carried;
  offsets_.insert(index->offset);
  indexes_.push_back(std::move(index));
}

// A piece ends where the next begins: offsets 100 and 350 give a length of 250. The last record
// has no next and keeps length 0, which stands for the rest of the file.
tagReqFileInfo RangeOfDataIndex(const tagASPDataIndex& index) {
  tagReqFileInfo r{index.fileId, index.offset, 0};
  // An index out of file order would wrap: ask for the rest of the file.
  if (index.next != nullptr && index.next->offset > index.offset) r.length = index.next->offset - index.offset;
  return r;
}

int CAsQvx2Session::AddKeyFrame(std::unique_ptr<tagKeyFrame> kf) {
  if (!kf) return 0;
  m_keyFrames.push_back(std::move(kf));
  // The window search scans forward by time and needs this order; key frames with equal times stay
  // in order of arrival.
  std::stable_sort(m_keyFrames.begin(), m_keyFrames.end(),
                   [](const auto& a, const auto& b) { return a->time < b->time; });
  return 1;
}

int CAsQvx2Session::ParseASPKeyFrameData(uint32_t fileId, uint32_t offset, uint32_t time,
                                         std::span<const uint8_t> data, uint32_t id) {
  std::vector<uint32_t> ids;
  if (!ParseASPKeyFrameIds(data, &ids) || ids.empty()) return 0;
  auto index = std::make_unique<tagASPDataIndex>();
  index->fileId = fileId;
  index->offset = offset;
  index->id = id;
  index->type = kASPIndexData;
  index->time = time;
  // The answer is not looked at: when the file already holds this offset no second record is
  // added, yet the key frame below is still kept.
  AddASPDataIndex(std::move(index), 0);
  auto kf = std::make_unique<tagASPKeyFrame>();
  kf->fileId = fileId;
  kf->time = time;
  // One slot for each id in depends, filled on first use. The size has to be read before ids is
  // moved away on the next line.
  kf->resolved.assign(ids.size(), nullptr);
  kf->depends = std::move(ids);
  AddASPKeyFrame(std::move(kf));
  return 1;
}

int CAsQvx2Session::ParseASPDataIndexData(uint32_t type, uint32_t fileId, uint32_t offset, uint32_t time,
                                          std::span<const uint8_t> data, int carried) {
  auto index = std::make_unique<tagASPDataIndex>();
  if (!ParseASPDataIds(data, &index->id, &index->depends)) return 0;
  index->fileId = fileId;
  index->offset = offset;
  index->type = type;
  index->time = time;
  return AddASPDataIndex(std::move(index), carried);
}

int CAsQvx2Session::AddASPDataIndex(std::unique_ptr<tagASPDataIndex> index, int carried) {
  for (auto& file : m_dataFiles) {
    if (file->fileId != index->fileId) continue;
    // The host hands the index again after every jump: a record already
    // held, not only the last one, is a duplicate.
    if (file->HoldsOffset(index->offset)) return 0;
    // The map takes the plain pointer before the move below empties index; the record itself is
    // owned by the file's list.
    m_idMap.Add(index->id, index.get());
    file->AddASPDataIndex(std::move(index), carried);
    return 1;
  }
  auto file = std::make_unique<CASPDataIndexPerFile>();
  file->fileId = index->fileId;
  // The start time stays that of the first record, so the files need sorting only when one is
  // added.
  file->startTime = file->endTime = index->time;
  m_idMap.Add(index->id, index.get());
  file->AddASPDataIndex(std::move(index), carried);
  m_dataFiles.push_back(std::move(file));
  std::stable_sort(m_dataFiles.begin(), m_dataFiles.end(),
                   [](const auto& a, const auto& b) { return a->startTime < b->startTime; });
  return 1;
}

void CAsQvx2Session::AddASPKeyFrame(std::unique_ptr<tagASPKeyFrame> kf) {
  for (auto& file : m_keyFrameFiles) {
    if (file->fileId != kf->fileId) continue;
    file->endTime = kf->time;
    file->AddASPKeyFrame(std::move(kf));
    return;
  }
  auto file = std::make_unique<CASPKeyFramePerFile>();
  file->fileId = kf->fileId;
  file->startTime = file->endTime = kf->time;
  file->AddASPKeyFrame(std::move(kf));
  m_keyFrameFiles.push_back(std::move(file));
  std::stable_sort(m_keyFrameFiles.begin(), m_keyFrameFiles.end(),
                   [](const auto& a, const auto& b) { return a->startTime < b->startTime; });
}

// The position holds only until another file is added, since the list is then sorted again. All
// bits set means the file is unknown.
uint32_t CAsQvx2Session::GetASPDataFileIndexById(uint32_t fileId) const {
  for (size_t i = 0; i < m_dataFiles.size(); ++i) {
    if (m_dataFiles[i]->fileId == fileId) return static_cast<uint32_t>(i);
  }
  return 0xFFFFFFFFu;
}

void CAsQvx2Session::Cleanup() {
  m_keyFrames.clear();
  // The map points into the data files' records, so it is emptied before they are freed. The
  // playback cache set is shared with the controller and is left alone.
  m_idMap.Cleanup();
  m_dataFiles.clear();
  m_keyFrameFiles.clear();
  m_downloadedCache.Cleanup();
}

// ---- legacy key frames

void CAsQvx2Session::CalcRequestedKeyFrame(uint32_t start, uint32_t end, int jump, size_t* first,
                                           size_t* count) const {
  *first = 0;
  *count = 0;
  // With key frames at 10, 20 and 30, the window 15 to 25 picks 10 and 20 on a jump, but only 20
  // without one.
  const size_t n = m_keyFrames.size();
  if (n == 0) return;
  size_t i = 0;
  if (jump) {
    while (i < n && m_keyFrames[i]->time <= start) ++i;
    if (i == n) {
      *first = n - 1;  // the last one lies at or before the start
      *count = 1;
      return;
    }
    // Steps back to the key frame that gives the screen at the start, or stays on the first when
    // the start lies before it.
    i = i == 0 ? 0 : i - 1;
  } else {
    while (i < n && m_keyFrames[i]->time < start) ++i;
    // A window past the last key frame still gets that one, while a window that falls between two
    // key frames gets a count of 0.
    if (i == n) {
      *first = n - 1;
      *count = 1;
      return;
    }
  }
  *first = i;
  size_t j = i;
  while (j < n && m_keyFrames[j]->time <= end) ++j;
  // With a jump the first one may lie before the start: it is always used.
  if (j == i && jump) j = i + 1;
  *count = j - i;
}

// In a file that holds both kinds, the last legacy piece ends where the first ASP record begins.
// The stop offset is written only when the answer is true.
bool CAsQvx2Session::IsLastKeyFrameForMixMode(const tagKeyFrame& kf, uint32_t* stop) const {
  if (m_dwASPStartTime == 0 || m_dataFiles.empty()) return false;
  const CASPDataIndexPerFile& earliest = *m_dataFiles.front();
  if (earliest.GetDataIndexCount() == 0 || earliest.fileId != kf.fileId) return false;
  *stop = earliest.GetDataIndexAt(0)->offset;
  return true;
}

void CAsQvx2Session::CalcRequestedFileInfo(size_t first, size_t count, std::vector<tagReqFileInfo>& ranges) const {
  // Keeps positions rather than pointers, because push_back may move the ranges.
  std::map<uint32_t, size_t> made;  // file id -> range made by this call
  const size_t n = m_keyFrames.size();
  for (size_t i = first; i < first + count && i < n; ++i) {
    const tagKeyFrame& kf = *m_keyFrames[i];
    uint32_t length = 0;
    bool empty = false;
    // Length stays 0, the rest of the file, when the next key frame is in another file or not at a
    // higher offset.
    if (i + 1 < n) {
      const tagKeyFrame& next = *m_keyFrames[i + 1];
      if (next.fileId == kf.fileId && next.offset > kf.offset) length = next.offset - kf.offset;
    } else {
      uint32_t stop = 0;
      if (IsLastKeyFrameForMixMode(kf, &stop)) {
        if (stop > kf.offset) {
          length = stop - kf.offset;
        } else {
          // No legacy bytes are left here. This needs its own flag, since a length of 0 would ask
          // for the rest of the file.
          empty = true;
        }
      }
    }
    auto it = made.find(kf.fileId);
    if (empty) continue;
    if (it == made.end()) {
      made.emplace(kf.fileId, ranges.size());
      ranges.push_back({kf.fileId, kf.offset, length});
      continue;
    }
    tagReqFileInfo& r = ranges[it->second];
    if (r.length == 0) continue;  // already open-ended
    // Pieces of one file follow each other, so their lengths add up: offsets 100, 300 and 700 give
    // 200 + 400 for the first two. An open-ended piece makes the whole range open-ended.
    r.length = length == 0 ? 0 : r.length + length;
  }
}

bool CAsQvx2Session::RequestLegacy(uint32_t& start, uint32_t end, int jump, std::vector<tagReqFileInfo>& ranges,
                                   const tagKeyFrame** after) const {
  *after = nullptr;
  size_t first = 0, count = 0;
  CalcRequestedKeyFrame(start, end, jump, &first, &count);
  if (count == 0) return false;
  CalcRequestedFileInfo(first, count, ranges);
  // Moves the caller's start to the first key frame used, which on a jump may be earlier than
  // asked. True means the last key frame is included; otherwise after is the first one left out,
  // if the window matched any.
  start = m_keyFrames[first]->time;
  if (first + count < m_keyFrames.size()) *after = m_keyFrames[first + count].get();
  return first + count == m_keyFrames.size();
}

// ---- the session's share of a window

int CAsQvx2Session::NotifyRequestData(uint32_t& start, uint32_t& end, std::vector<tagReqFileInfo>& ranges,
                                      const AsRequestMode& mode) {
  if (m_dwASPStartTime != 0) {
    NotifyRequestDataWithMixData(start, end, ranges, mode);
  } else if (m_bHasASP) {
    NotifyRequestDataASP(start, end, ranges, mode);
  } else if (!m_keyFrames.empty()) {
    const tagKeyFrame* after = nullptr;
    if (RequestLegacy(start, end, mode.jump, ranges, &after)) {
      // The last key frame's data serves until the session ends, so the answered window grows to
      // that.
      end = m_dwEndTime;
    } else if (after != nullptr) {
      // With key frames at 1000 and 5000, a window of 1000 to 3000 is answered up to 4999.
      end = after->time - 1;
    }
  }
  return 0;
}

void CAsQvx2Session::NotifyRequestDataWithMixData(uint32_t& start, uint32_t& end,
                                                  std::vector<tagReqFileInfo>& ranges, const AsRequestMode& mode) {
  const tagKeyFrame* after = nullptr;
  if (end > m_dwASPStartTime) {
    if (start < m_dwASPStartTime) {
      // With ASP starting at 5000, a window of 4000 to 6000 becomes legacy 4000 to 4999 and ASP
      // 5000 to 6000. Each half may move its own start, and only the legacy one, the earlier, goes
      // back to the caller.
      uint32_t legacyStart = start;
      RequestLegacy(legacyStart, m_dwASPStartTime - 1, mode.jump, ranges, &after);
      uint32_t aspStart = m_dwASPStartTime;
      NotifyRequestDataASP(aspStart, end, ranges, mode);
      start = legacyStart;
    } else {
      NotifyRequestDataASP(start, end, ranges, mode);
    }
    return;
  }
  if (RequestLegacy(start, end, mode.jump, ranges, &after)) {
    end = m_dwASPStartTime - 1;
  } else if (after != nullptr) {
    end = after->time - 1;
  }
}

void CAsQvx2Session::NotifyRequestDataASP(uint32_t& start, uint32_t end, std::vector<tagReqFileInfo>& ranges,
                                          const AsRequestMode& mode) {
  if (m_keyFrameFiles.empty() || m_dataFiles.empty()) return;
  // Only the window that begins at the jump time steps back to a key frame; later ones go on from
  // where they start. Without a key frame, everything from the session's start is replayed.
  if (mode.jump && mode.jumpTime == start) {
    if (tagASPKeyFrame* kf = CalcPreviousKeyFrameASP(mode.jumpTime, end)) {
      start = kf->time;
      CalcRequestedFileInfoASPByKeyFrame(*kf, ranges, mode.download);
    } else {
      start = m_dwStartTime;
    }
  }
  // Playback, and a download with rangeOffset set, look up the caches each record depends on; any
  // other download takes the records in the window as they lie.
  if (!mode.download || mode.rangeOffset) {
    CalcRequestedFileInfoASP(start, end, ranges, mode.download);
  } else {
    CalcRequestedFileInfoASPForOnlineDownload(start, end, ranges);
  }
}

tagASPKeyFrame* CAsQvx2Session::CalcPreviousKeyFrameASP(uint32_t jumpTime, uint32_t end) const {
  tagASPKeyFrame* found = nullptr;
  for (size_t f = 0; f < m_keyFrameFiles.size(); ++f) {
    const CASPKeyFramePerFile& file = *m_keyFrameFiles[f];
    if (file.endTime < jumpTime) {
      // The jump lies past the end of the last file, so its last key frame is the nearest.
      if (f + 1 == m_keyFrameFiles.size() && file.GetKeyFrameCount() != 0) {
        return file.GetKeyFrameAt(file.GetKeyFrameCount() - 1);
      }
      continue;
    }
    if (file.startTime > end) break;
    for (size_t i = 0; i < file.GetKeyFrameCount(); ++i) {
      tagASPKeyFrame* kf = file.GetKeyFrameAt(i);
      // Key frames at 10, 20 and 30 in one file and a jump to 25 give 20. The scan relies on
      // rising times within a file.
      if (kf->time > jumpTime) return found;
      found = kf;
    }
  }
  return found;
}

void CAsQvx2Session::CalcRequestedFileInfoASPByKeyFrame(tagASPKeyFrame& kf, std::vector<tagReqFileInfo>& ranges,
                                                        int download) {
  for (size_t i = 0; i < kf.depends.size(); ++i) {
    // An id not found stays null and is skipped, then looked up again the next time this key frame
    // is used.
    if (kf.resolved[i] == nullptr) kf.resolved[i] = m_idMap.Find(kf.depends[i]);
    const tagASPDataIndex* index = kf.resolved[i];
    if (index == nullptr) continue;
    if (index->type == kASPIndexCache) {
      if (!IsASPCacheDownloaded(index->id, download)) DownloadASPCache(index->id, ranges, download);
      continue;
    }
    CheckDependingCache(*index, ranges, download);
    // Unlike caches, these pieces are not remembered, so each jump to this key frame asks for them
    // again.
    ranges.push_back(RangeOfDataIndex(*index));
  }
}

void CAsQvx2Session::CalcRequestedFileInfoASP(uint32_t start, uint32_t end, std::vector<tagReqFileInfo>& ranges,
                                              int download) {
  for (const auto& file : m_dataFiles) {
    if (file->endTime < start) continue;
    if (file->startTime >= end) break;
    for (size_t i = 0; i < file->GetDataIndexCount(); ++i) {
      const tagASPDataIndex& index = *file->GetDataIndexAt(i);
      if (index.time > end) break;
      // The session that a carried record belongs to asks for it itself; taking it here too would
      // fetch it twice.
      if (index.carried || index.time < start) continue;
      if (index.type == kASPIndexCache) {
        if (!IsASPCacheDownloaded(index.id, download)) DownloadASPCache(index.id, ranges, download);
        continue;
      }
      CheckDependingCache(index, ranges, download);
      ranges.push_back(RangeOfDataIndex(index));
    }
  }
}

// Joins neighbouring records while collecting: offsets 100, 350 and 600, with the first two in the
// window, give one range of 500 bytes from 100. Cache records are taken like others, and none is
// noted as downloaded.
void CAsQvx2Session::CalcRequestedFileInfoASPForOnlineDownload(uint32_t start, uint32_t end,
                                                               std::vector<tagReqFileInfo>& ranges) const {
  for (const auto& file : m_dataFiles) {
    if (file->endTime < start) continue;
    if (file->startTime >= end) break;
    const tagASPDataIndex* previous = nullptr;
    for (size_t i = 0; i < file->GetDataIndexCount(); ++i) {
      const tagASPDataIndex& index = *file->GetDataIndexAt(i);
      if (index.time > end) break;
      if (index.carried || index.time < start) continue;
      const tagReqFileInfo own = RangeOfDataIndex(index);
      // previous is reset for each file, so when it is set the last range ends with its piece. The
      // link test makes sure that no skipped record lies between the two.
      if (previous != nullptr && previous->next == &index && !ranges.empty() && ranges.back().length != 0) {
        tagReqFileInfo& r = ranges.back();
        r.length = own.length == 0 ? 0 : r.length + own.length;
      } else {
        ranges.push_back(own);
      }
      previous = &index;
    }
  }
}

bool CAsQvx2Session::IsASPCacheDownloaded(uint32_t id, int download) const {
  const CASPCacheMap* set = download ? &m_downloadedCache : m_pPlaybackedCache;
  return set != nullptr && set->Find(id);
}

void CAsQvx2Session::DownloadASPCache(uint32_t id, std::vector<tagReqFileInfo>& ranges, int download) {
  const tagASPDataIndex* index = m_idMap.Find(id);
  if (index == nullptr) return;
  ranges.push_back(RangeOfDataIndex(*index));
  CASPCacheMap* set = download ? &m_downloadedCache : m_pPlaybackedCache;
  // Noted when asked for, not when it arrives, so a second record in the same window does not ask
  // again. An unknown id returned above and stays unmarked.
  if (set != nullptr) set->Add(id, nullptr);
}

// Goes one level deep: what a cache record itself depends on is not followed.
void CAsQvx2Session::CheckDependingCache(const tagASPDataIndex& index, std::vector<tagReqFileInfo>& ranges,
                                         int download) {
  for (uint32_t id : index.depends) {
    if (!IsASPCacheDownloaded(id, download)) DownloadASPCache(id, ranges, download);
  }
}

// Matches the exact time stamp and uses the playback set. The caches found are marked at once, so
// asking again for the same time adds nothing until that set is emptied.
void CAsQvx2Session::CalcDependingCacheAt(uint32_t time, std::vector<tagReqFileInfo>& ranges) {
  for (const auto& file : m_dataFiles) {
    for (size_t i = 0; i < file->GetDataIndexCount(); ++i) {
      const tagASPDataIndex& index = *file->GetDataIndexAt(i);
      if (index.time == time && !index.carried && index.type != kASPIndexCache) CheckDependingCache(index, ranges, 0);
    }
  }
}
