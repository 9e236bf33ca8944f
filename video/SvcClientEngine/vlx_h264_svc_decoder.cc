/*
 * Turns H.264 access units into pictures in the layout chosen at Init, and tells the sender about
 * lost and marked references. Init takes a codec object and a video-processing object from two
 * loaded modules; DecodeFrame then pushes one access unit through the codec, converts the planes
 * it reports into a sample from the allocator and passes that to the sink. The codec's result
 * codes also go to LTRRecoveryRequest and LTRMarkFeedback, which fill two reused message objects
 * with numbers read back as codec options. Unint releases both objects, and Init may follow it
 * again.
 */
#include "video/SvcClientEngine/vlx_h264_svc_decoder.h"

#include <cstring>

#include "outside/cadex/svc_codec_api.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/common/vlx_trace.h"

namespace {

constexpr const char* kModule = "client/SvcClientEngine/VlxH264SvcDecoder";

// The access unit starts with a 4-byte start code; anything shorter has no
// NAL type to read.
bool StartsWithIDR(const unsigned char* data, int len) {
  static const unsigned char kStartCode[4] = {0, 0, 0, 1};
  // Five bytes are the 4-byte start code and the one-byte NAL header, so data + 4 can be read once
  // the length test passes. Type 5 is an IDR slice in H.264. The answer only picks a log line in
  // DecodeFrame.
  return len >= 5 && std::memcmp(data, kStartCode, 4) == 0 && CSvcNAL::GetNALType(data + 4) == 5;
}

}  // namespace

#define DEC_ASSERT(text) VLX_ASSERT_TRACE(kModule, text)

CVlxH264SvcDecoder::CVlxH264SvcDecoder(IVlxVideoDecoderSink* sink, IVlxVideoSampleAllocator* allocator)
    : m_pSink(sink),
      m_pLTRMark(std::make_unique<CVlxFBMsgLTRMark>()),
      m_pLTRRequest(std::make_unique<CVlxFBMsgLTRRequest>()),
      m_pAlloc(allocator) {
  // This reference is given back in the destructor, not in Unint, so the wrapper can be
  // initialised again with the same allocator.
  if (m_pAlloc != nullptr) m_pAlloc->AddRef();
}

CVlxH264SvcDecoder::~CVlxH264SvcDecoder() {
  VLX_INFO_TRACE("CVlxH264SvcDecoder::~CVlxH264SvcDecoder begin,this=" << static_cast<const void*>(this));
  m_pLTRMark.reset();
  m_pLTRRequest.reset();
  Unint();
  if (m_pAlloc != nullptr) m_pAlloc->Release();
  m_pAlloc = nullptr;
  VLX_INFO_TRACE("CVlxH264SvcDecoder::~CVlxH264SvcDecoder end,this=" << static_cast<const void*>(this));
}

int32_t CVlxH264SvcDecoder::Init(VlxVideoType type, VlxVideoCodecType codecType) {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  if (m_bInit) return VLX_S_OK;
  IVlxModule* decodeModule = VlxGetDecodeModule();
  IVlxModule* vpModule = VlxGetVPModule();
  if (decodeModule == nullptr || vpModule == nullptr) return VLX_E_FAIL;
  // A decoder object left by a failed Init would be lost to a new one.
  if (m_pDecoder != nullptr || m_pCadexVP != nullptr) Unint();

  // Both entry points are fetched before an object is created, so whenever m_pDecoder is set,
  // Unint has a function to destroy it with. Unint leaves this pair in place and clears the
  // video-processing pair, which the next Init looks up again.
  if (m_spfuncCreate == nullptr || m_spfuncDestroy == nullptr) {
    m_spfuncCreate = decodeModule->QueryMethod("CreateSVCDecoder");
    m_spfuncDestroy = decodeModule->QueryMethod("DestroySVCDecoder");
  }
  if (m_spfuncCreate == nullptr) {
    DEC_ASSERT("(spfuncCreate)");
    return VLX_E_FAIL;
  }
  if (m_spfuncDestroy == nullptr) {
    DEC_ASSERT("(spfuncDestroy)");
    return VLX_E_FAIL;
  }
  void* object = nullptr;
  const int32_t created = VlxEntryPoint<PFN_CreateSVCDecoder>(m_spfuncCreate)(&object);
  if (created != VLX_S_OK) {
    DEC_ASSERT("(VLX_S_OK == ret)");
    return VLX_E_FAIL;
  }
  m_pDecoder = static_cast<ICadexDecoder*>(object);
  if (m_pDecoder == nullptr) {
    DEC_ASSERT("(m_pDecoder)");
    return VLX_E_POINTER;
  }

  m_iColorSpace = GetColorSpace(type);
  if (m_iColorSpace == -1) {
    DEC_ASSERT("(m_iColorSpace != -1)");
    return VLX_E_NOTIMPL;
  }
  VLX_INFO_TRACE("CVlxH264SvcDecoder::Init,video type=" << type << ",CodeType=" << codecType);
  int32_t kind = 0;
  // The wrapper's codec types map to the codec's stream kinds as 3 to 1, 1 to 2 and 0 to 0.
  // m_CodecType keeps the wrapper's number, and IsKeyFrameLost switches on that one, not on kind.
  switch (codecType) {
    case 3:
      kind = 1;
      break;
    case 1:
      kind = 2;
      break;
    case 0:
      kind = 0;
      break;
    default:
      DEC_ASSERT("(0)");
      return VLX_E_NOTIMPL;
  }
  m_CodecType = codecType;
  // An Init that gets this far switches P2P mode off, so SetP2Pmode has to follow Init, not
  // precede it.
  m_bP2P = false;

  SvcDecodeParam param{};
  param.iOutputColorFormat = m_iColorSpace;
  param.uiMarker = 0xFF;
  param.uiOne = 1;
  param.iCaller = 8;
  param.iBitStreamKind = kind;
  const int32_t initialised = m_pDecoder->Initialize(&param, 0);

  if (void* vhd = VlxGetVHDController()) {
    static_cast<ICadexVhdController*>(vhd)->Control(17, &param);
    m_pDecoder->SetOption(12, vhd);
  }

  if (m_spCreateVpInterface == nullptr || m_spDestroyVpInterface == nullptr) {
    m_spCreateVpInterface = vpModule->QueryMethod("CreateVpInterface");
    m_spDestroyVpInterface = vpModule->QueryMethod("DestroyVpInterface");
  }
  if (m_spCreateVpInterface == nullptr) {
    DEC_ASSERT("(spCreateVpInterface)");
    return VLX_E_FAIL;
  }
  if (m_spDestroyVpInterface == nullptr) {
    DEC_ASSERT("(spDestroyVpInterface)");
    return VLX_E_FAIL;
  }
  void* vp = nullptr;
  VlxEntryPoint<PFN_CreateVpInterface>(m_spCreateVpInterface)(&vp, kVpInterfaceVersion);
  m_pCadexVP = static_cast<ICadexVp*>(vp);
  if (m_pCadexVP == nullptr) {
    DEC_ASSERT("(m_pCadexVP)");
    return VLX_E_FAIL;
  }
  m_bInit = true;
  return initialised;
}

int32_t CVlxH264SvcDecoder::Unint() {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  VLX_INFO_TRACE("CVlxH264SvcDecoder::Unint begin,this=" << static_cast<const void*>(this));
  int32_t result = 0;
  if (m_pDecoder != nullptr) {
    result = m_pDecoder->Uninitialize();
    if (result != 0) VLX_INFO_TRACE("CVlxH264SvcDecoder::Unint() failed,lret=" << result);
    // The object is destroyed even when its Uninitialize failed; the failure is still returned to
    // the caller.
    VlxEntryPoint<PFN_DestroySVCDecoder>(m_spfuncDestroy)(m_pDecoder);
    m_pDecoder = nullptr;
  } else {
    VLX_ERROR_TRACE("CVlxH264SvcDecoder::Unint(),m_pDecoder=" << static_cast<const void*>(m_pDecoder));
  }
  VLX_INFO_TRACE("CVlxH264SvcDecoder::Unint end,this=" << static_cast<const void*>(this));
  if (m_pCadexVP != nullptr) {
    VlxEntryPoint<PFN_DestroyVpInterface>(m_spDestroyVpInterface)(m_pCadexVP, kVpInterfaceVersion);
    m_pCadexVP = nullptr;
  }
  m_spCreateVpInterface = nullptr;
  m_spDestroyVpInterface = nullptr;
  m_bInit = false;
  return result;
}

int32_t CVlxH264SvcDecoder::SetOption(int id, void* value) {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  if (m_pDecoder == nullptr) {
    DEC_ASSERT("(m_pDecoder)");
    return VLX_E_POINTER;
  }
  if (value == nullptr) {
    DEC_ASSERT("(option)");
    return VLX_E_INVALIDARG;
  }
  VLX_INFO_TRACE("CVlxH264SvcDecoder::SetOption,id=" << id << ",option=" << static_cast<const void*>(value));
  return m_pDecoder->SetOption(id, value);
}

int32_t CVlxH264SvcDecoder::GetOption(int id, void* value) {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  if (m_pDecoder == nullptr) {
    DEC_ASSERT("(m_pDecoder)");
    return VLX_E_POINTER;
  }
  if (value == nullptr) {
    DEC_ASSERT("(option)");
    return VLX_E_INVALIDARG;
  }
  return m_pDecoder->GetOption(id, value);
}

int32_t CVlxH264SvcDecoder::SetP2Pmode(bool enable) {
  m_bP2P = enable;
  VLX_INFO_TRACE("CVlxH264SvcDecoder::SetP2Pmode is " << static_cast<int>(enable));
  return VLX_S_OK;
}

int32_t CVlxH264SvcDecoder::ReadOption(int id, int32_t fallback) {
  int32_t value = fallback;
  // On failure the fallback is returned whatever the codec left in value. Callers pass a message's
  // present field to keep the old number, or a marker such as -1 or 0.
  if (GetOption(id, &value) != VLX_S_OK) return fallback;
  return value;
}

int CVlxH264SvcDecoder::IsKeyFrameLost(int32_t result) {
  // For types 0 and 3 any decode error counts as a lost key frame; recovery by a long-term
  // reference is weighed for type 1 alone.
  switch (m_CodecType) {
    case 0:
    case 3:
      return result != 0 ? 2 : 0;
    case 1:
      break;
    default:
      DEC_ASSERT("0");
      return 0;
  }
  // An unreadable option 4 gives -1, which matches neither state tested below. Bit 0x10 goes
  // first: result 0x12 gives 2 whatever the state. Result 2 gives 1 in state 1 and also in state
  // 0; result 4 gives 1 in state 0 and 0 in state 1.
  const int32_t state = ReadOption(4, -1);
  if (result != 0) {
    if ((result & 0x10) != 0) return 2;
    if ((result & 2) != 0 && state == 1) return 1;
    return state == 0 ? 1 : 0;
  }
  // A good decode in P2P mode records the last correct frame number for a later recovery request.
  // The number belongs to one IDR picture id: a changed id first sets it back to -1, so a negative
  // option 7 can't leave the previous picture's number standing.
  if (m_bP2P && state == 0) {
    const int32_t idr = ReadOption(8, m_pLTRRequest->m_nIDRPicId);
    if (idr != m_pLTRRequest->m_nIDRPicId) {
      m_pLTRRequest->m_nIDRPicId = idr;
      m_pLTRRequest->m_nLastCorrectFrameNum = -1;
    }
    const int32_t current = ReadOption(7, -1);
    if (current >= 0) m_pLTRRequest->m_nLastCorrectFrameNum = current;
    VLX_STATE_TRACE("CVlxH264SvcDecoder::IsKeyFrameLost(),idr_pic_id = "
                    << m_pLTRRequest->m_nIDRPicId << " last_correct_frame_num = "
                    << m_pLTRRequest->m_nLastCorrectFrameNum);
  }
  return 0;
}

void CVlxH264SvcDecoder::LTRRecoveryRequest(int32_t result) {
  const int loss = IsKeyFrameLost(result);
  if (m_bP2P && m_CodecType == 1) {
    // A loss of 1 is answered with a long-term-reference request only in P2P mode with codec type
    // 1. Outside that mode it is reported through OnKeyFrameLost, just like a loss of 2.
    if (loss == 1) {
      CVlxFBMsgLTRRequest& request = *m_pLTRRequest;
      request.m_nFeedbackType = 1;
      request.m_nCurrentFrameNum = ReadOption(7, request.m_nCurrentFrameNum);
      request.m_nIDRPicId = ReadOption(8, request.m_nIDRPicId);
      VLX_WARNING_TRACE("CVlxH264SvcDecoder::LTRRecoveryRequest, nFeedback_type = "
                        << request.m_nFeedbackType << ", nIDR_pic_id = " << request.m_nIDRPicId
                        << ", nCurrent_frame_num = " << request.m_nCurrentFrameNum
                        << ", nLast_correct_frame_num = " << request.m_nLastCorrectFrameNum);
      unsigned char* bytes = nullptr;
      unsigned long length = 0;
      request.Encode(bytes, length);
      m_pSink->OnLTRrecoveryRequest(bytes);
    } else if (loss == 2) {
      m_pSink->OnKeyFrameLost();
    }
    return;
  }
  if (loss == 1 || loss == 2) m_pSink->OnKeyFrameLost();
}

void CVlxH264SvcDecoder::LTRMarkFeedback(int32_t result) {
  // A 0 from option 9, or a failed read of it, means there is no mark to acknowledge.
  if (ReadOption(9, 0) == 0) return;
  CVlxFBMsgLTRMark& mark = *m_pLTRMark;
  // Feedback type 4 reports a mark after a good decode and 5 after a failed one; type 1 is the
  // recovery request's.
  mark.m_nFeedbackType = result != 0 ? 5 : 4;
  mark.m_nIDRPicId = ReadOption(8, mark.m_nIDRPicId);
  mark.m_nLTRFrameNum = ReadOption(10, mark.m_nLTRFrameNum);
  VLX_WARNING_TRACE("CVlxH264SvcDecoder::DecodeFrame ,LTR Mark ! nFeedback_type = "
                    << mark.m_nFeedbackType << ", nIDR_pic_id = " << mark.m_nIDRPicId
                    << ", nLTR_frame_num = " << mark.m_nLTRFrameNum);
  unsigned char* bytes = nullptr;
  unsigned long length = 0;
  mark.Encode(bytes, length);
  m_pSink->OnLTRMarking(bytes);
}

int32_t CVlxH264SvcDecoder::DecodeFrame(unsigned long timeStamp, unsigned char* data, int len) {
  CVlxMutexGuardT<CVlxMutex> guard(m_mutex);
  if (m_pSink == nullptr) {
    DEC_ASSERT("(m_pSink)");
    return VLX_E_INVALIDARG;
  }
  if (m_pDecoder == nullptr) {
    DEC_ASSERT("(m_pDecoder)");
    return VLX_E_POINTER;
  }
  if (data == nullptr) {
    DEC_ASSERT("(src)");
    return VLX_E_INVALIDARG;
  }
  if (len < 1) {
    DEC_ASSERT("(iLen > 0)");
    return VLX_E_INVALIDARG;
  }
  if (m_pAlloc == nullptr) {
    DEC_ASSERT("(m_pAlloc)");
    return VLX_E_CREATE;
  }

  int32_t mode = 0;
  // Option 5 is read back for each access unit and put to 0 if it holds something else, before the
  // codec sees the data. GetOption and SetOption lock m_mutex again, which is why it has to be
  // recursive.
  int32_t rv = GetOption(5, &mode);
  if (rv != VLX_S_OK) {
    VLX_ERROR_TRACE("CVlxH264SvcDecoder::DecodeFrame , GetOption failed! ret = " << rv);
    return VLX_E_FAIL;
  }
  if (mode != 0) {
    mode = 0;
    VLX_INFO_TRACE("CVlxH264SvcDecoder::DecodeFrame , SetOption mode = " << mode);
    rv = SetOption(5, &mode);
    if (rv != VLX_S_OK) {
      VLX_ERROR_TRACE("CVlxH264SvcDecoder::DecodeFrame , SetOption failed! mode = " << mode << ",ret = " << rv);
      return VLX_E_FAIL;
    }
  }

  unsigned char* planes[3] = {nullptr, nullptr, nullptr};
  SvcDecodeOutputInfo info{};
  auto failed = [&](int32_t r) {
    VLX_WARNING_TRACE("CVlxH264SvcDecoder::DecodeFrame failed,src=" << static_cast<const void*>(data)
                                                                    << ", uiTimeStamp=" << timeStamp
                                                                    << ",iLen=" << len << ",ret=" << r);
    return VLX_E_FAIL;
  };
  // Two calls per access unit: the first hands over the bytes, the second, with no input, collects
  // the picture into planes and info. A failed first call returns early, so LTRRecoveryRequest
  // runs once per access unit and LTRMarkFeedback only after accepted input.
  int32_t r = m_pDecoder->DecodeFrame(data, len, planes, &info);
  if (r != 0) {
    LTRRecoveryRequest(r);
    return failed(r);
  }
  r = m_pDecoder->DecodeFrame(nullptr, 0, planes, &info);
  LTRRecoveryRequest(r);
  LTRMarkFeedback(r);
  if (r != 0) return failed(r);

  if (info.uiBufferKind == 1) {
    VLX_ERROR_TRACE("CVlxH264SvcDecoder::DecodeFrame warning, dst_info.buffer_property == SHARED_HANDLE!");
    return VLX_S_OK;
  }
  // No finished picture is a normal outcome: the caller gets VLX_S_OK and the sink is not called.
  if (info.uiStatus != 1) return VLX_S_OK;
  const size_t w = info.uiWidth;
  const size_t h = info.uiHeight;
  if (StartsWithIDR(data, len)) {
    VLX_INFO_TRACE("decode IDR frame, iWidth=" << static_cast<unsigned long>(w) << ", iHeight="
                                               << static_cast<unsigned long>(h) << ", time_stamp=" << timeStamp);
  }

  VpPictureDesc src{};
  src.pPlane[0] = planes[0];
  src.pPlane[1] = planes[1];
  src.pPlane[2] = planes[2];
  src.iConstant8 = 8;
  src.iStride[0] = static_cast<int32_t>(info.uiStrideY);
  src.iStride[1] = static_cast<int32_t>(info.uiStrideUV);
  src.iStride[2] = static_cast<int32_t>(info.uiStrideUV);
  src.iWidth = static_cast<int32_t>(w);
  src.iHeight = static_cast<int32_t>(h);
  src.iColorFormat = 23;

  size_t rowBytes = 0;
  size_t size = 0;
  bool planar = false;
  // The cast lets codes with the top bit set, which are negative as int, match the unsigned
  // labels.
  switch (static_cast<uint32_t>(m_iColorSpace)) {
    case 1:
    case 5:
    case 0x80000001u:
    case 0x80000005u:
      // Rows are rounded up to whole 32-bit words: a width of 638 has 1914 bytes of pixels and
      // takes 15328 bits, or 1916 bytes.
      rowBytes = ((24 * w + 31) & ~static_cast<size_t>(31)) / 8;
      size = rowBytes * h;
      break;
    case 20:
      rowBytes = ((16 * w + 31) & ~static_cast<size_t>(31)) / 8;
      size = rowBytes * h;
      break;
    case 23:
      planar = true;
      rowBytes = w;
      // For 640 by 480 this is 307200 luma and 153600 chroma bytes, 460800 in all. The chroma
      // planes set below then start at 307200 and 384000.
      size = w * h + ((w / 2) * h & ~static_cast<size_t>(1));
      break;
    default:
      VLX_ERROR_TRACE("CVlxH264SvcDecoder::DecodeFrame , unknown colorspace type! m_iColorSpace = " << m_iColorSpace);
      return VLX_E_FAIL;
  }
  IVlxVideoSample* sample = nullptr;
  if (m_pAlloc->GetSample(size, &sample) != VLX_S_OK) {
    DEC_ASSERT("((VLX_S_OK == hr))");
    return VLX_E_CREATE;
  }
  unsigned char* start = nullptr;
  sample->GetDataPointer(&start);
  VpPictureDesc dst{};
  dst.iConstant8 = 8;
  if (planar) {
    dst.pPlane[0] = start;
    dst.pPlane[1] = start + w * h;
    dst.pPlane[2] = start + 5 * w * h / 4;
    dst.iStride[0] = static_cast<int32_t>(w);
    dst.iStride[1] = static_cast<int32_t>(w / 2);
    dst.iStride[2] = static_cast<int32_t>(w / 2);
  } else {
    for (int i = 0; i < 3; ++i) {
      dst.pPlane[i] = start;
      dst.iStride[i] = static_cast<int32_t>(rowBytes);
    }
  }
  dst.iWidth = static_cast<int32_t>(w);
  dst.iHeight = static_cast<int32_t>(h);
  dst.iColorFormat = m_iColorSpace;

  const int32_t processed = m_pCadexVP->Process(1, &src, &dst);
  if (processed != 0) {
    VLX_ERROR_TRACE("CVlxH264SvcDecoder::DecodeFrame , colorspace process failed! ret = " << processed);
    sample->Release();
    return VLX_E_FAIL;
  }
  m_pSink->OnDecoded(m_iColorSpace, timeStamp, static_cast<int>(w), static_cast<int>(h), sample);
  // Gives up the reference from GetSample; a sink that keeps the sample past OnDecoded needs one
  // of its own. The failure path above releases it as well.
  sample->Release();
  return VLX_S_OK;
}
