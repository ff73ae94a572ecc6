#include "dlrscan/image.h"

#include "dlrscan/fat.h"
#include "dlrscan/imd.h"
#include "dlrscan/iso.h"

namespace dlr {

bool isdiskimage(ImageBytes& image) {
  if (isimdimage(image) || isisoimage(image)) return true;
  return isfatimage(image);
}

std::string readimage(ImageBytes& image, DiskContents& out) {
  if (isimdimage(image)) return readimd(image, out);
  if (isisoimage(image)) return readiso(image, out);
  return readfatimage(image, out);
}

}  // namespace dlr
