#include "video/SvcClientEngine/vlx_codec_util.h"

#include "video/common/vlx_trace.h"

int GetColorSpace(VlxVideoType type) {
  switch (type) {
    case 1:
      return 1;
    case 2:
      return 23;
    case 3:
      return 20;
    case 4:
      return 5;
    case 6:
      return static_cast<int>(0x80000001u);
    case 7:
      return static_cast<int>(0x80000005u);
    case 8:
    case 10:
      return 2;
    case 9:
    case 11:
      return 6;
    case 12:
    case 14:
      return static_cast<int>(0x80000002u);
    case 13:
    case 15:
      return static_cast<int>(0x80000006u);
    default:
      VLX_ASSERT_TRACE("client/SvcClientEngine/VlxUtil", "0");
      return -1;
  }
}
