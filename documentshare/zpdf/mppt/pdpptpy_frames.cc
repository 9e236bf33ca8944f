// The older painter's picture, media and PNG entries. They draw nothing;
// they live in the renderer's library because its picture and media
// entries hand their frames to them.
#include "documentshare/zpdf/mppt/pdpptpy.h"

namespace pdpptwin {

int WindowsPlayPicture(GraphicContext*, tagPDPptShapePicture*, tagPOINT, tagSIZE, tagPDPptFillFormat*,
                       tagPDPptLineFormat*, tagPDPptShadowFormat*, float, float, tagPOINT*, unsigned char,
                       unsigned char, unsigned char) {
  return 1;
}
int WindowsPlayPictureEx(GraphicContext*, tagPDPptShapePicture*, tagPOINT, tagSIZE, tagPDPptFillFormat*,
                         tagPDPptLineFormatEx*, tagPDPptShadowFormat*, float, float, tagPOINT*) {
  return 1;
}
int WindowsPlayMedia(GraphicContext*, tagPDPptShapeMedia*, tagPOINT, tagSIZE, tagPDPptFillFormat*,
                     tagPDPptLineFormat*, tagPDPptShadowFormat*) {
  return 1;
}
int WindowsPlayMediaEx(GraphicContext*, tagPDPptShapeMedia*, tagPOINT, tagSIZE, tagPDPptFillFormat*,
                       tagPDPptLineFormatEx*, tagPDPptShadowFormat*) {
  return 1;
}
int WindowsPlayPNG(GraphicContext*, tagPDPptShapePicture*, tagPOINT, tagSIZE, float, float, tagPOINT*,
                   unsigned char, unsigned char, unsigned char) {
  return 1;
}

}  // namespace pdpptwin
