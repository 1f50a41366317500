#pragma once
// Qt Widgets: the built-in pictures (platform/builtin_resources.h) as images.
// Only platform/qt includes this header.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

namespace platform {

// Every image of icon resource `id`; a null icon when there is none.
QIcon IconResource(int id);
// Icon `id` at exactly `size`, drawn from its best image; null when none.
QPixmap IconPixmap(int id, QSize size);
// Bitmap resource `id`; a null image when there is none.
QImage BitmapResource(int id);

}  // namespace platform
