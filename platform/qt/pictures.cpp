// Qt Widgets: decoding of the built-in pictures.
#include "platform/qt/pictures.h"

#include <vector>

#include "platform/builtin_resources.h"
#include "platform/resources.h"

namespace platform {
namespace {

// Decodes every built-in resource with this type and id. Entries that QImage cannot decode are
// skipped, so the list may be empty.
std::vector<QImage> Images(std::uint32_t type, int id) {
  std::vector<QImage> images;
  for (const BuiltinResource& r : FindBuiltinResources(type, static_cast<std::uint32_t>(id))) {
    QImage image;
    if (image.loadFromData(r.data, static_cast<int>(r.size))) images.push_back(std::move(image));
  }
  return images;
}

}  // namespace

QIcon IconResource(int id) {
  QIcon icon;
  // Each decoded image becomes one pixmap of the icon, leaving Qt to choose between sizes.
  for (const QImage& image : Images(restype::Icon, id)) icon.addPixmap(QPixmap::fromImage(image));
  return icon;
}

QPixmap IconPixmap(int id, QSize size) {
  // The smallest image at least as large as asked, else the largest one.
  const std::vector<QImage> images = Images(restype::Icon, id);
  const QImage* best = nullptr;
  for (const QImage& image : images) {
    const bool large = image.width() >= size.width() && image.height() >= size.height();
    const bool bestLarge = best && best->width() >= size.width() && best->height() >= size.height();
    // For a 20x20 request with images 16, 32 and 48 wide, 16 is taken first, then 32 because it is
    // large enough, and 48 is passed over because it is wider. When all images are smaller, the
    // widest wins.
    if (!best || (large && (!bestLarge || image.width() < best->width())) ||
        (!large && !bestLarge && image.width() > best->width()))
      best = &image;
  }
  if (!best) return QPixmap();
  // An exact match is used unscaled; any other size is stretched to exactly `size` without keeping
  // the aspect ratio.
  if (best->size() == size) return QPixmap::fromImage(*best);
  return QPixmap::fromImage(best->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QImage BitmapResource(int id) {
  std::vector<QImage> images = Images(restype::Bitmap, id);
  // Only the first decoded image is used.
  return images.empty() ? QImage() : images.front();
}

}  // namespace platform
