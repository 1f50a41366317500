// Draws the program's pictures: the program icon 128 (several sizes), the
// flag icons 141 to 161 (18x12, 24-bit colour; there is no 159) and the
// wizard bitmap 137. The build runs it and embeds the files it writes.
//
//   qv-draw-pictures <output folder>
//
// Each file is named "<resource type>-<resource id>-<variant>.png" (type 2 is
// a bitmap, type 3 an icon image). Everything is drawn with vector shapes and
// no text, so the result does not depend on the fonts of the build machine.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>
#include <QtMath>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The same numbers as restype::Bitmap and restype::Icon; they form the first part of each output
// file name.
constexpr int kBitmapType = 2;
constexpr int kIconType = 3;
// Flags are drawn this many times larger, then scaled down smoothly.
constexpr int kFlagScale = 4;
// The flag size in pixels; DrawFlag paints at kFlagScale times this, 72 by 48, and then scales
// down.
constexpr int kFlagWidth = 18;
constexpr int kFlagHeight = 12;

// Type 3, id 128 and variant "32" give "3-128-32.png". A failure is reported but returned as
// false, so main still writes the remaining pictures.
bool Save(const QImage& image, const QString& folder, int type, int id, const QString& variant) {
  const QString path = QDir(folder).filePath(QStringLiteral("%1-%2-%3.png").arg(type).arg(id).arg(variant));
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "qv-draw-pictures: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- the cube
// The product's emblem: an isometric cube whose top face is tiled, standing
// for a product built from tessellated pieces.
struct CubeColours {
  // Fills of the three visible faces, and the colour of the outline and of the top face's grid.
  QColor top, left, right, edge;
};

// The six outer corners form a hexagon around `centre`, which is the cube's near corner. dx = size
// times cos 30 degrees, so size 10 puts the side corners 8.66 to either side and 5 above or below
// centre, with the top and bottom 10 away.
void DrawCube(QPainter& p, QPointF centre, qreal size, const CubeColours& c, int tiles) {
  const qreal dx = size * qCos(qDegreesToRadians(30.0));
  const QPointF up(centre.x(), centre.y() - size);
  const QPointF ur(centre.x() + dx, centre.y() - size / 2);
  const QPointF ul(centre.x() - dx, centre.y() - size / 2);
  const QPointF down(centre.x(), centre.y() + size);
  const QPointF dr(centre.x() + dx, centre.y() + size / 2);
  const QPointF dl(centre.x() - dx, centre.y() + size / 2);

  // The outline thickens with the cube but never drops below 0.6 px; round joins keep the sharp
  // corners of the faces from growing mitre spikes.
  QPen edge(c.edge, qMax<qreal>(0.6, size / 28));
  edge.setJoinStyle(Qt::RoundJoin);
  p.setPen(edge);
  // The top rhombus is filled flat; the two side faces below get gradients that run from their
  // upper edge down to the bottom corner.
  p.setBrush(c.top);
  p.drawPolygon(QPolygonF({up, ur, centre, ul}));
  QLinearGradient leftShade(ul, down);
  leftShade.setColorAt(0, c.left.lighter(112));
  leftShade.setColorAt(1, c.left);
  p.setBrush(leftShade);
  p.drawPolygon(QPolygonF({ul, centre, down, dl}));
  QLinearGradient rightShade(ur, down);
  rightShade.setColorAt(0, c.right.lighter(110));
  rightShade.setColorAt(1, c.right.darker(110));
  p.setBrush(rightShade);
  p.drawPolygon(QPolygonF({centre, ur, dr, down}));

  // One tile draws no grid. Each pair of lines is parallel to an edge of the top face: the first
  // to up–ur, the second to up–ul, so `tiles` 3 cuts the face into 3 by 3 rhombi.
  if (tiles > 1) {
    // The tiling of the top face: lines parallel to its edges.
    QPen grid(c.edge, qMax<qreal>(0.5, size / 40));
    p.setPen(grid);
    for (int i = 1; i < tiles; ++i) {
      const qreal f = static_cast<qreal>(i) / tiles;
      p.drawLine(up + (ul - up) * f, ur + (centre - ur) * f);
      p.drawLine(up + (ur - up) * f, ul + (centre - ul) * f);
    }
  }
}

// Light top, middle left face, darkest right face and a translucent white outline; shared by the
// program icon and the wizard bitmap.
const CubeColours kEmblem{QColor(0x9b, 0xe3, 0xf0), QColor(0x2f, 0xa4, 0xc6), QColor(0x15, 0x6b, 0x93),
                          QColor(255, 255, 255, 200)};

// ---------------------------------------------------------- program icon
QImage DrawProgramIcon(int size) {
  // Premultiplied ARGB filled transparent, so the corners outside the rounded tile stay
  // see-through.
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // At 16 px the tile fills the whole image; larger sizes leave a 4% margin on each side, about 10
  // px at 256.
  const qreal inset = s * (size <= 16 ? 0.0 : 0.04);
  const QRectF tile(inset, inset, s - 2 * inset, s - 2 * inset);
  QLinearGradient background(tile.topLeft(), tile.bottomRight());
  background.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
  background.setColorAt(1, QColor(0x0b, 0x25, 0x45));
  p.setPen(Qt::NoPen);
  p.setBrush(background);
  p.drawRoundedRect(tile, s * 0.2, s * 0.2);
  // From 32 px up the same rounded rectangle is painted again with a radial gradient that fades
  // from translucent white to nothing.
  if (size >= 32) {
    // A soft light behind the emblem.
    QRadialGradient glow(QPointF(s * 0.5, s * 0.45), s * 0.45);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(glow);
    p.drawRoundedRect(tile, s * 0.2, s * 0.2);
  }
  // Grid density by size: 48 px and up gets 3 by 3 tiles, 24 to 47 gets 2 by 2, and 16 gets none.
  const int tiles = size >= 48 ? 3 : size >= 24 ? 2 : 1;
  // With size 0.33s and centre at 0.52s, the cube's top lies at 0.19s and its bottom at 0.85s.
  DrawCube(p, QPointF(s * 0.5, s * 0.52), s * 0.33, kEmblem, tiles);
  return image;
}

// ------------------------------------------------------------------ flags
using FlagPainter = std::function<void(QPainter&, qreal w, qreal h)>;

// Equal bands. Each band is one pixel wider than its share so that no white seam shows where bands
// meet; the last one runs past the edge and is clipped. Three vertical bands on 72 px start at 0,
// 24 and 48.
void Stripes(QPainter& p, qreal w, qreal h, const std::vector<QColor>& colours, bool vertical) {
  const int n = static_cast<int>(colours.size());
  int i = 0;
  for (const QColor& c : colours) {
    if (vertical)
      p.fillRect(QRectF(w * i / n, 0, w / n + 1, h), c);
    else
      p.fillRect(QRectF(0, h * i / n, w, h / n + 1), c);
    ++i;
  }
}

// Ten points every 36 degrees, alternating outer and inner radius. The first, outer point lies
// straight above the centre, turned by `rotationDegrees`.
QPolygonF Star(QPointF centre, qreal outer, qreal rotationDegrees) {
  QPolygonF star;
  const qreal inner = outer * 0.382;
  for (int i = 0; i < 10; ++i) {
    const qreal r = (i % 2 == 0) ? outer : inner;
    const qreal a = qDegreesToRadians(rotationDegrees - 90 + i * 36.0);
    star << QPointF(centre.x() + r * qCos(a), centre.y() + r * qSin(a));
  }
  return star;
}

// The bars run the full width and height, with the vertical bar at 37% of the width, nearer the
// hoist. A narrower inner cross in `inner` is drawn only when innerWidth is positive.
void NordicCross(QPainter& p, qreal w, qreal h, QColor field, QColor cross, qreal width, QColor inner,
                 qreal innerWidth) {
  p.fillRect(QRectF(0, 0, w, h), field);
  const qreal cx = w * 0.37;
  p.fillRect(QRectF(0, (h - width) / 2, w, width), cross);
  p.fillRect(QRectF(cx - width / 2, 0, width, h), cross);
  if (innerWidth > 0) {
    p.fillRect(QRectF(0, (h - innerWidth) / 2, w, innerWidth), inner);
    p.fillRect(QRectF(cx - innerWidth / 2, 0, innerWidth, h), inner);
  }
}

// Painted in layers, each covering the last: white diagonals, thinner red diagonals on them, a
// white upright cross, then a narrower red cross.
void UnitedKingdom(QPainter& p, qreal w, qreal h) {
  p.fillRect(QRectF(0, 0, w, h), QColor(0x01, 0x21, 0x69));
  p.setPen(QPen(Qt::white, h * 0.2));
  p.drawLine(QPointF(0, 0), QPointF(w, h));
  p.drawLine(QPointF(w, 0), QPointF(0, h));
  p.setPen(QPen(QColor(0xc8, 0x10, 0x2e), h * 0.07));
  p.drawLine(QPointF(0, 0), QPointF(w, h));
  p.drawLine(QPointF(w, 0), QPointF(0, h));
  p.fillRect(QRectF(0, h * 0.34, w, h * 0.32), Qt::white);
  p.fillRect(QRectF(w / 2 - h * 0.16, 0, h * 0.32, h), Qt::white);
  const QColor red(0xc8, 0x10, 0x2e);
  p.fillRect(QRectF(0, h * 0.4, w, h * 0.2), red);
  p.fillRect(QRectF(w / 2 - h * 0.1, 0, h * 0.2, h), red);
}

void Turkey(QPainter& p, qreal w, qreal h) {
  p.fillRect(QRectF(0, 0, w, h), QColor(0xe3, 0x0a, 0x17));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // The crescent is a white disc partly covered by a smaller red disc shifted to the right.
  p.drawEllipse(QPointF(w * 0.38, h * 0.5), h * 0.25, h * 0.25);
  p.setBrush(QColor(0xe3, 0x0a, 0x17));
  p.drawEllipse(QPointF(w * 0.42, h * 0.5), h * 0.2, h * 0.2);
  p.setBrush(Qt::white);
  p.drawPolygon(Star(QPointF(w * 0.6, h * 0.5), h * 0.13, -18));
}

void China(QPainter& p, qreal w, qreal h) {
  p.fillRect(QRectF(0, 0, w, h), QColor(0xee, 0x1c, 0x25));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xff, 0xde, 0x00));
  // One large star near the top left and four small ones in an arc beside it.
  p.drawPolygon(Star(QPointF(w * 0.17, h * 0.27), h * 0.16, 0));
  const QPointF small[] = {{w * 0.33, h * 0.1}, {w * 0.4, h * 0.2}, {w * 0.4, h * 0.35}, {w * 0.33, h * 0.45}};
  for (const QPointF& c : small) p.drawPolygon(Star(c, h * 0.055, 20));
}

void Czechia(QPainter& p, qreal w, qreal h) {
  Stripes(p, w, h, {Qt::white, QColor(0xd7, 0x14, 0x1a)}, false);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x11, 0x45, 0x7e));
  // A triangle from the hoist edge to the flag's centre over the two bands.
  p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(w * 0.5, h * 0.5), QPointF(0, h)}));
}

void Greece(QPainter& p, qreal w, qreal h) {
  const QColor blue(0x0d, 0x5e, 0xaf);
  // Nine bands starting with blue at the top, since i % 2 is 0 there.
  for (int i = 0; i < 9; ++i) p.fillRect(QRectF(0, h * i / 9, w, h / 9 + 1), i % 2 ? Qt::white : blue);
  // The square canton is 5/9 of the height, covering the top five bands, with a white cross 0.2 of
  // its side wide.
  const qreal canton = h * 5 / 9;
  p.fillRect(QRectF(0, 0, canton, canton), blue);
  p.fillRect(QRectF(0, canton * 0.4, canton, canton * 0.2), Qt::white);
  p.fillRect(QRectF(canton * 0.4, 0, canton * 0.2, canton), Qt::white);
}

void Israel(QPainter& p, qreal w, qreal h) {
  const QColor blue(0x00, 0x38, 0xb8);
  p.fillRect(QRectF(0, 0, w, h), Qt::white);
  p.fillRect(QRectF(0, h * 0.1, w, h * 0.15), blue);
  p.fillRect(QRectF(0, h * 0.75, w, h * 0.15), blue);
  p.setPen(QPen(blue, h * 0.045));
  p.setBrush(Qt::NoBrush);
  const QPointF c(w / 2, h / 2);
  const qreal r = h * 0.2;
  // A hexagram from two outlined triangles: k = 0 points up, k = 1 is turned 180 degrees and
  // points down.
  for (int k = 0; k < 2; ++k) {
    QPolygonF triangle;
    for (int i = 0; i < 3; ++i) {
      const qreal a = qDegreesToRadians(-90.0 + 180.0 * k + i * 120.0);
      triangle << QPointF(c.x() + r * qCos(a), c.y() + r * qSin(a));
    }
    p.drawPolygon(triangle);
  }
}

void Portugal(QPainter& p, qreal w, qreal h) {
  // Green takes 40% of the width and red 60%; the yellow ring and white shield sit centred on the
  // line between them.
  p.fillRect(QRectF(0, 0, w * 0.4, h), QColor(0x04, 0x6a, 0x38));
  p.fillRect(QRectF(w * 0.4, 0, w * 0.6, h), QColor(0xda, 0x29, 0x1c));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0xff, 0xe9, 0x00), h * 0.07));
  p.drawEllipse(QPointF(w * 0.4, h * 0.5), h * 0.2, h * 0.2);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(w * 0.4 - h * 0.09, h * 0.4, h * 0.18, h * 0.22), h * 0.05, h * 0.05);
}

// Plain field with one disc; `x` is a fraction of the width, `radius` a fraction of the height.
void Disc(QPainter& p, qreal w, qreal h, QColor field, QColor disc, qreal radius, qreal x) {
  p.fillRect(QRectF(0, 0, w, h), field);
  p.setPen(Qt::NoPen);
  p.setBrush(disc);
  p.drawEllipse(QPointF(w * x, h / 2), h * radius, h * radius);
}

// Painting at four times the size and scaling smoothly gives clean edges at 18 by 12. The painter
// lives in its own block so that it has finished before the image is scaled.
QImage DrawFlag(const FlagPainter& paint) {
  QImage large(kFlagWidth * kFlagScale, kFlagHeight * kFlagScale, QImage::Format_RGB32);
  large.fill(Qt::white);
  {
    QPainter p(&large);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, large.width(), large.height());
  }
  QImage flag = large.scaled(kFlagWidth, kFlagHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // A thin darker rim, so that white flags stand out on a white list.
  QPainter rim(&flag);
  // A one-pixel pen with drawRect(0, 0, 17, 11) covers exactly the outermost row and column of
  // pixels.
  rim.setPen(QColor(0, 0, 0, 70));
  rim.drawRect(0, 0, kFlagWidth - 1, kFlagHeight - 1);
  // The painter must end before the image is converted.
  rim.end();
  // RGB888 keeps three bytes per pixel, the 24-bit colour that the flags use.
  return flag.convertToFormat(QImage::Format_RGB888);
}

struct Flag {
  int id;
  FlagPainter paint;
};

std::vector<Flag> Flags() {
  // The helpers copy the colours into a vector in each closure; the initializer_list's array would
  // not outlive the call that builds the closure.
  const auto vertical = [](std::initializer_list<QColor> c) {
    return [colours = std::vector<QColor>(c)](QPainter& p, qreal w, qreal h) { Stripes(p, w, h, colours, true); };
  };
  const auto horizontal = [](std::initializer_list<QColor> c) {
    return [colours = std::vector<QColor>(c)](QPainter& p, qreal w, qreal h) { Stripes(p, w, h, colours, false); };
  };
  // Resource ids 141 to 161, with 159 left out.
  return {
      {141, horizontal({QColor(0, 0, 0), QColor(0xdd, 0, 0), QColor(0xff, 0xce, 0)})},  // German
      {142, [](QPainter& p, qreal w, qreal h) {                                       // Danish
         NordicCross(p, w, h, QColor(0xc8, 0x10, 0x2e), Qt::white, h / 7, Qt::white, 0);
       }},
      {143, [](QPainter& p, qreal w, qreal h) {  // Spanish
         // Four equal bands with both middle ones yellow, so the yellow stripe is twice as tall as
         // each red one.
         Stripes(p, w, h, {QColor(0xaa, 0x15, 0x1b), QColor(0xf1, 0xbf, 0), QColor(0xf1, 0xbf, 0),
                           QColor(0xaa, 0x15, 0x1b)}, false);
       }},
      {144, vertical({QColor(0, 0x55, 0xa4), Qt::white, QColor(0xef, 0x41, 0x35)})},  // French
      {145, UnitedKingdom},                                                           // English
      {146, vertical({QColor(0, 0x92, 0x46), Qt::white, QColor(0xce, 0x2b, 0x37)})},  // Italian
      {147, horizontal({QColor(0xae, 0x1c, 0x28), Qt::white, QColor(0x21, 0x46, 0x8b)})},  // Dutch
      {148, Portugal},                                                                // Portuguese
      {149, Turkey},                                                                  // Turkish
      {150, horizontal({Qt::white, QColor(0, 0x96, 0x6e), QColor(0xd6, 0x26, 0x12)})},  // Bulgarian
      {151, vertical({QColor(0, 0x2b, 0x7f), QColor(0xfc, 0xd1, 0x16), QColor(0xce, 0x11, 0x26)})},  // Romanian
      {152, China},                                                                   // Chinese
      {153, Czechia},                                                                 // Czech
      {154, [](QPainter& p, qreal w, qreal h) {                                       // Norwegian
         // A white cross h/4 wide with a blue cross h/8 wide inside it.
         NordicCross(p, w, h, QColor(0xba, 0x0c, 0x2f), Qt::white, h / 4, QColor(0, 0x20, 0x5b), h / 8);
       }},
      {155, Greece},                                                                  // Greek
      {156, horizontal({Qt::white, QColor(0xdc, 0x14, 0x3c)})},                       // Polish
      {157, Israel},                                                                  // Hebrew
      {158, [](QPainter& p, qreal w, qreal h) {                                       // Vietnamese
         p.fillRect(QRectF(0, 0, w, h), QColor(0xda, 0x25, 0x1d));
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(0xff, 0xff, 0));
         p.drawPolygon(Star(QPointF(w / 2, h / 2), h * 0.32, 0));
       }},
      {160, [](QPainter& p, qreal w, qreal h) { Disc(p, w, h, Qt::white, QColor(0xbc, 0, 0x2d), 0.3, 0.5); }},  // Japanese
      {161, horizontal({QColor(0xce, 0x29, 0x39), Qt::white, QColor(0x47, 0x70, 0x50)})},  // Hungarian
  };
}

// ---------------------------------------------------------- wizard bitmap
QImage DrawWizardBitmap() {
  // A fixed 204 by 368 image; it needs no fill, because the gradient below covers every pixel.
  constexpr int w = 204;
  constexpr int h = 368;
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  // The gradient runs from the top left to (0.3w, h), so its bands lie slightly slanted.
  QLinearGradient background(0, 0, w * 0.3, h);
  background.setColorAt(0, QColor(0x0a, 0x1f, 0x3d));
  background.setColorAt(0.55, QColor(0x12, 0x3f, 0x6e));
  background.setColorAt(1, QColor(0x13, 0x72, 0x8c));
  p.fillRect(image.rect(), background);

  // A faint triangular lattice that fades towards the top: vertical lines and
  // lines at plus and minus 30 degrees through the same points.
  {
    // Slanted lines are spaced 2 × 24 × tan 30°, about 27.7 px, so the rising and falling lines
    // cross on the vertical lines. `reach` (w × tan 30°, about 117.8) is how far a line climbs
    // across the width; k starts and ends that far outside so the corners are covered.
    const qreal step = 24;
    const qreal slope = std::tan(qDegreesToRadians(30.0));
    const qreal spacing = 2 * step * slope;
    QLinearGradient fade(0, 0, 0, h);
    fade.setColorAt(0, QColor(255, 255, 255, 0));
    fade.setColorAt(1, QColor(255, 255, 255, 34));
    // The pen's brush is a vertical gradient, so every line runs from alpha 0 at the top to 34 at
    // the bottom.
    p.setPen(QPen(QBrush(fade), 1));
    for (qreal x = 0; x < w; x += step) p.drawLine(QPointF(x, 0), QPointF(x, h));
    const qreal reach = w * slope;
    for (qreal k = -reach; k < h + reach; k += spacing) {
      p.drawLine(QPointF(0, k), QPointF(w, k + reach));
      p.drawLine(QPointF(0, k), QPointF(w, k - reach));
    }
  }

  // A light arc sweeping across the lower part.
  QPainterPath arc;
  // The arc starts and ends 20 px outside the image, so the ends of its stroke never show.
  arc.moveTo(-20, h * 0.86);
  arc.cubicTo(w * 0.3, h * 0.70, w * 0.75, h * 0.78, w + 20, h * 0.6);
  p.setPen(QPen(QColor(0x9b, 0xe3, 0xf0, 90), 2.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(arc);
  // A second, thinner and fainter arc just below the first.
  QPainterPath arc2;
  arc2.moveTo(-20, h * 0.9);
  arc2.cubicTo(w * 0.35, h * 0.76, w * 0.8, h * 0.84, w + 20, h * 0.68);
  p.setPen(QPen(QColor(255, 255, 255, 45), 1.5));
  p.drawPath(arc2);

  // The emblem with a soft glow behind it.
  const QPointF centre(w * 0.5, h * 0.33);
  // The glow is centred on the emblem at one third of the height and spans 0.55w either side.
  QRadialGradient glow(centre, w * 0.55);
  glow.setColorAt(0, QColor(0x9b, 0xe3, 0xf0, 80));
  glow.setColorAt(1, QColor(0x9b, 0xe3, 0xf0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(centre, w * 0.55, w * 0.55);
  // The emblem's size is 0.27w, about 55 px, with the 3 by 3 tiling.
  DrawCube(p, centre, w * 0.27, kEmblem, 3);

  // Smaller pieces below, as if the product were being assembled.
  const CubeColours faint{QColor(0x9b, 0xe3, 0xf0, 150), QColor(0x2f, 0xa4, 0xc6, 150),
                          QColor(0x15, 0x6b, 0x93, 150), QColor(255, 255, 255, 120)};
  // Three translucent, untiled cubes that shrink as they rise to the right.
  DrawCube(p, QPointF(w * 0.3, h * 0.62), w * 0.09, faint, 1);
  DrawCube(p, QPointF(w * 0.52, h * 0.58), w * 0.07, faint, 1);
  DrawCube(p, QPointF(w * 0.7, h * 0.52), w * 0.05, faint, 1);
  p.end();
  return image.convertToFormat(QImage::Format_RGB888);
}

}  // namespace

// Exit status 2 for wrong usage, 1 when the folder cannot be made or any picture cannot be saved,
// 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv-draw-pictures <output folder>\n");
    return 2;
  }
  // The argument is decoded with the locale's 8-bit encoding.
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "qv-draw-pictures: cannot create %s\n", argv[1]);
    return 1;
  }
  bool ok = true;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    ok = Save(DrawProgramIcon(size), folder, kIconType, 128, QString::number(size)) && ok;
  // Every flag is a single 18-pixel image, so all share the variant "18".
  for (const Flag& flag : Flags()) ok = Save(DrawFlag(flag.paint), folder, kIconType, flag.id, QStringLiteral("18")) && ok;
  ok = Save(DrawWizardBitmap(), folder, kBitmapType, 137, QStringLiteral("0")) && ok;
  return ok ? 0 : 1;
}
