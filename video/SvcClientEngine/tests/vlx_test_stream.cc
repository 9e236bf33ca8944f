/*
 * Builds H.264 test streams as they would travel over RTP. MakeTestStream draws pictures, encodes
 * them, cuts the output into units, packs those into RTP packets and adds repair packets group by
 * group, keeping the access unit beside them for comparison. WireOrder then turns such a stream
 * into a lossy, shuffled arrival order, and SplitUnits takes an access unit apart again. Errors
 * don't throw: they end the work early and leave ok false, so a caller has to check it before
 * using the frames.
 */
#include "video/SvcClientEngine/tests/vlx_test_stream.h"

#include <wels/codec_api.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "video/rtp/vlx_rtp_packet.h"
#include "video/rtp/vlx_rtp_session.h"

namespace vlx_test {

// Width and height must be even, as the chroma planes are half as large each way. At 320x240 luma
// takes 76800 octets, the second plane starts there, the third at 96000, and the picture ends at
// 115200.
Bytes TestPattern(int width, int height, int index) {
  Bytes f(static_cast<size_t>(width * height * 3 / 2));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Values run from 40 to 199 and then wrap. For x 10, y 20 and index 3 the sum is 39, giving
      // 79. A step in index equals three pixels in x, so the diagonals move by three pixels a
      // picture.
      f[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(40 + (x + y + 3 * index) % 160);
    }
  }
  const size_t chroma = static_cast<size_t>(width * height);
  for (int y = 0; y < height / 2; ++y) {
    for (int x = 0; x < width / 2; ++x) {
      f[chroma + static_cast<size_t>(y * width / 2 + x)] = static_cast<uint8_t>(100 + (x + index) / 8);
      f[chroma * 5 / 4 + static_cast<size_t>(y * width / 2 + x)] = static_cast<uint8_t>(150 - y / 8);
    }
  }
  return f;
}

namespace {

// Packet objects side by side, as the session's writers want them.
class PacketArray {
 public:
  // Placement new gives every element its own constructor arguments, which a plain array new can't
  // do with a run-time count. Both constructors leave n_ live objects in raw memory.
  PacketArray(const std::vector<Bytes>& wires, size_t at, size_t n)
      : n_(n), p_(static_cast<CVlxRtpPacket*>(::operator new(n * sizeof(CVlxRtpPacket)))) {
    for (size_t i = 0; i < n; ++i) {
      new (&p_[i]) CVlxRtpPacket(const_cast<uint8_t*>(wires[at + i].data()), static_cast<int>(wires[at + i].size()));
    }
  }
  PacketArray(size_t n, int capacity)
      : n_(n), p_(static_cast<CVlxRtpPacket*>(::operator new(n * sizeof(CVlxRtpPacket)))) {
    for (size_t i = 0; i < n; ++i) new (&p_[i]) CVlxRtpPacket(capacity);
  }
  // The storage came from ::operator new, so the objects are destroyed by hand before the memory
  // goes back. Copying is deleted because two owners would free it twice.
  ~PacketArray() {
    for (size_t i = 0; i < n_; ++i) p_[i].~CVlxRtpPacket();
    ::operator delete(p_);
  }
  PacketArray(const PacketArray&) = delete;
  PacketArray& operator=(const PacketArray&) = delete;
  CVlxRtpPacket* data() { return p_; }
  CVlxRtpPacket& operator[](size_t i) { return p_[i]; }
  size_t size() const { return n_; }

 private:
  size_t n_;
  CVlxRtpPacket* p_;
};

Bytes Wire(const CVlxRtpPacket& p) { return Bytes(p.get_buffer(), p.get_buffer() + p.get_packet_size()); }

// One encoded picture's units without their start codes.
std::vector<Bytes> Units(const SFrameBSInfo& info, Bytes& accessUnit) {
  std::vector<Bytes> units;
  for (int l = 0; l < info.iLayerNum; ++l) {
    const SLayerBSInfo& layer = info.sLayerInfo[l];
    const unsigned char* at = layer.pBsBuf;
    for (int n = 0; n < layer.iNalCount; ++n) {
      // The length includes the start code. The units lie back to back in the layer's buffer, so
      // at moves on by the full length, not by the stripped one.
      const int length = layer.pNalLengthInByte[n];
      accessUnit.insert(accessUnit.end(), at, at + length);
      int skip = 0;
      while (skip < length && at[skip] == 0) ++skip;
      // Skipping zeros and then a single 1 handles start codes of three and four octets alike: 00
      // 00 00 01 67 gives skip 4, and the unit begins at 67.
      if (skip < length && at[skip] == 1) ++skip;
      units.emplace_back(at + skip, at + length);
      at += length;
    }
  }
  return units;
}

}  // namespace

TestStream MakeTestStream(const StreamOptions& o) {
  TestStream stream;
  ISVCEncoder* encoder = nullptr;
  if (WelsCreateSVCEncoder(&encoder) != 0 || encoder == nullptr) return stream;
  SEncParamExt param{};
  encoder->GetDefaultParams(&param);
  param.iUsageType = CAMERA_VIDEO_REAL_TIME;
  param.iPicWidth = o.width;
  param.iPicHeight = o.height;
  param.iTargetBitrate = o.bitrate;
  param.iRCMode = RC_BITRATE_MODE;
  param.fMaxFrameRate = o.frameRate;
  param.uiIntraPeriod = static_cast<unsigned int>(o.intraPeriod);
  param.iMultipleThreadIdc = 1;
  // A skipped picture counts as an error in the loop below, so the encoder must not be allowed to
  // drop any.
  param.bEnableFrameSkip = false;
  std::vector<StreamLayer> layers = o.layers;
  if (layers.empty()) {
    for (int i = 0; i < 2; ++i) {
      // The default layout is a half-size layer with a third of the bitrate below a full-size one
      // with two thirds: 160x120 at 500000 and 320x240 at 1000000 bit/s for the default options.
      layers.push_back({i == 0 ? o.width / 2 : o.width, i == 0 ? o.height / 2 : o.height,
                        i == 0 ? o.bitrate / 3 : o.bitrate * 2 / 3, o.frameRate, o.slices});
    }
  }
  param.iTemporalLayerNum = o.layers.empty() ? 1 : o.temporalLayers;
  param.iSpatialLayerNum = static_cast<int>(layers.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    SSpatialLayerConfig& layer = param.sSpatialLayers[i];
    layer.iVideoWidth = layers[i].width;
    layer.iVideoHeight = layers[i].height;
    layer.fFrameRate = layers[i].frameRate;
    layer.iSpatialBitrate = layers[i].bitrate;
    layer.iMaxSpatialBitrate = UNSPECIFIED_BIT_RATE;
    // The default layout uses a fixed slice count even when that count is 1; a listed layer with
    // one slice switches to single-slice mode.
    layer.sSliceArgument.uiSliceMode =
        o.layers.empty() || layers[i].slices > 1 ? SM_FIXEDSLCNUM_SLICE : SM_SINGLE_SLICE;
    layer.sSliceArgument.uiSliceNum = static_cast<unsigned int>(layers[i].slices);
  }
  if (encoder->InitializeExt(&param) != 0) {
    WelsDestroySVCEncoder(encoder);
    return stream;
  }
  IVlxRTPSession* session = nullptr;
  CreateVlxRTPSession(&session, nullptr, o.ssrc, 2);
  session->SetFecType(1);
  bool ok = true;
  for (int i = 0; i < o.frames && ok; ++i) {
    // source points into this buffer, so it has to live until EncodeFrame has returned.
    Bytes picture = TestPattern(o.width, o.height, i);
    SSourcePicture source{};
    source.iColorFormat = videoFormatI420;
    source.iPicWidth = o.width;
    source.iPicHeight = o.height;
    source.iStride[0] = o.width;
    source.iStride[1] = source.iStride[2] = o.width / 2;
    source.pData[0] = picture.data();
    source.pData[1] = picture.data() + o.width * o.height;
    source.pData[2] = picture.data() + o.width * o.height * 5 / 4;
    // Milliseconds. Picture 2 gets 66 in the default layout, and 67 in a listed one at 30 pictures
    // a second.
    source.uiTimeStamp = o.layers.empty() ? i * 33 : std::llround(i * 1000.0 / o.frameRate);
    SFrameBSInfo info{};
    if (encoder->EncodeFrame(&source, &info) != 0 || info.eFrameType == videoFrameTypeSkip) {
      ok = false;
      break;
    }
    TestFrame frame;
    // Starts one picture in, not at zero: 3000, 6000 and so on at 30 pictures a second.
    frame.timestamp90 = static_cast<uint32_t>((i + 1) * 90000 / o.frameRate);
    // Also fills frame.accessUnit, before the units are packed.
    std::vector<Bytes> units = Units(info, frame.accessUnit);
    std::vector<Bytes> media;
    size_t u = 0;
    CVlxRtpPacket packet(1500);
    // Parameter sets (SPS, subset SPS, PPS) go together in one STAP-A.
    std::vector<int> lengths;
    std::vector<unsigned char*> sets;
    // The low five bits of the first octet are the unit type, so 0x67 gives 7. The loop stops at
    // the first other type, and parameter sets further on are packed like any other unit.
    while (u < units.size() && ((units[u][0] & 0x1F) == 7 || (units[u][0] & 0x1F) == 8 ||
                                (units[u][0] & 0x1F) == 15)) {
      lengths.push_back(static_cast<int>(units[u].size()));
      sets.push_back(units[u].data());
      ++u;
    }
    if (!sets.empty()) {
      ok = ok && session->CreateStapaPacket(frame.timestamp90, static_cast<int>(sets.size()), lengths.data(),
                                            sets.data(), &packet) == 0;
      // Wire copies the octets out, which matters because packet is written again for later units.
      media.push_back(Wire(packet));
    }
    for (; u < units.size() && ok; ++u) {
      Bytes& unit = units[u];
      const int length = static_cast<int>(unit.size());
      if (length > o.fuaAbove) {
        // Rounds up: 2500 octets with a limit of 1000 make 3 pieces. A unit of exactly 1000 still
        // goes out as a single packet.
        const int count = (length + o.fuaAbove - 1) / o.fuaAbove;
        PacketArray pieces(static_cast<size_t>(count), 1500);
        ok = session->CreateFuaPackets(frame.timestamp90, length, unit.data(), count, pieces.data()) == 0;
        for (size_t c = 0; c < pieces.size(); ++c) media.push_back(Wire(pieces[c]));
      } else {
        ok = session->CreateSinglePacket(frame.timestamp90, length, unit.data(), &packet) == 0;
        media.push_back(Wire(packet));
      }
    }
    // With fecK 10, 23 media packets make groups of 10, 10 and 3, each with fecM repair packets.
    // fecK must be above zero or the loop would not advance.
    for (size_t at = 0; at < media.size() && ok; at += static_cast<size_t>(o.fecK)) {
      const size_t n = std::min(media.size() - at, static_cast<size_t>(o.fecK));
      PacketArray group(media, at, n);
      PacketArray fecs(static_cast<size_t>(o.fecM), 1600);
      ok = session->CreateRsFecPackets(group.data(), static_cast<int>(n), fecs.data(), o.fecM) == 0;
      std::vector<Bytes> wires(media.begin() + static_cast<long>(at), media.begin() + static_cast<long>(at + n));
      for (size_t f = 0; f < fecs.size(); ++f) wires.push_back(Wire(fecs[f]));
      frame.groups.push_back(std::move(wires));
      // Marks where media packets end and repair packets begin in the group just stored.
      frame.mediaInGroup.push_back(static_cast<int>(n));
    }
    stream.frames.push_back(std::move(frame));
  }
  DestroyVlxRTPSession(session);
  encoder->Uninitialize();
  WelsDestroySVCEncoder(encoder);
  // A frame whose packing failed has still been appended, so the count alone would not show the
  // error.
  stream.ok = ok && static_cast<int>(stream.frames.size()) == o.frames;
  return stream;
}

std::vector<std::vector<Bytes>> WireOrder(const TestStream& stream, std::mt19937& rng, int maxLoss, int lossGroup,
                                          int bigLoss) {
  std::vector<std::vector<Bytes>> out;
  int groupIndex = 0;
  for (const TestFrame& frame : stream.frames) {
    std::vector<Bytes> kept;
    for (const auto& group : frame.groups) {
      std::vector<size_t> order(group.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), rng);
      // The modulus makes maxLoss itself possible: 2 gives 0, 1 or 2. The damaged group draws no
      // number here, so choosing lossGroup also changes the random choices after it.
      const size_t loss = groupIndex == lossGroup ? static_cast<size_t>(bigLoss)
                                                  : static_cast<size_t>(rng() % static_cast<unsigned>(maxLoss + 1));
      std::vector<bool> dropped(group.size(), false);
      // The damaged group loses its first packets; the others random ones.
      for (size_t i = 0; i < std::min(loss, group.size() - 1); ++i) {
        dropped[groupIndex == lossGroup ? i : order[i]] = true;
      }
      for (size_t i = 0; i < group.size(); ++i) {
        if (!dropped[i]) kept.push_back(group[i]);
      }
      ++groupIndex;
    }
    // Mixes packets across the groups of one frame; the frames themselves stay in order.
    std::shuffle(kept.begin(), kept.end(), rng);
    out.push_back(std::move(kept));
  }
  return out;
}

std::vector<Bytes> SplitUnits(const Bytes& au) {
  std::vector<size_t> starts;
  // Written as i + 3 <= size so that inputs shorter than three octets skip the loop instead of
  // wrapping below zero.
  for (size_t i = 0; i + 3 <= au.size(); ++i)
    if (au[i] == 0 && au[i + 1] == 0 && au[i + 2] == 1) starts.push_back(i + 3);
  std::vector<Bytes> out;
  for (size_t s = 0; s < starts.size(); ++s) {
    // The next start minus 3 is where its 00 00 01 begins. Zeros before that are trimmed, which
    // removes the extra one of a four-octet start code; a unit can't lose data this way, as H.264
    // units don't end in a zero octet. The last unit keeps its tail as it is.
    size_t end = s + 1 < starts.size() ? starts[s + 1] - 3 : au.size();
    while (end > starts[s] && au[end - 1] == 0 && s + 1 < starts.size()) --end;
    Bytes unit = {0, 0, 0, 1};
    unit.insert(unit.end(), au.begin() + static_cast<long>(starts[s]), au.begin() + static_cast<long>(end));
    out.push_back(std::move(unit));
  }
  return out;
}

}  // namespace vlx_test
