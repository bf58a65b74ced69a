/*
 * Draws the program's pictures with QPainter. Each function fills a new pixmap, paints shapes and
 * text on it and returns it. drawInfoPictures builds every animation frame in one loop from shared
 * box and line geometry. The logos and the splash scale their fonts and waves from the requested
 * size, and the maker's logo and the splash share drawWave.
 */
#include "main/pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace master {

namespace {

// Frame size and count of the link animation: 19 frames give one idle frame and 18 pulse frames.
constexpr int InfoWidth = 100;
constexpr int InfoHeight = 32;
constexpr int InfoFrames = 19;

// A pixel size rather than a point size, so the text scales with the pixmap height whatever the
// screen's resolution.
QFont pixelFont(const char* family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A rounded box with a light outline and centred bold white text, used for the PC and UNIT boxes.
void drawBox(QPainter& p, const QRect& r, const QColor& face, const char* text)
{
    p.setPen(QColor(200, 200, 200));
    p.setBrush(face);
    p.drawRoundedRect(r, 2, 2);
    p.setPen(Qt::white);
    p.setFont(pixelFont("Liberation Sans", 8, true));
    p.drawText(r, Qt::AlignCenter, text);
}

// A stylised waveform across rect, amplitude a, n periods.
void drawWave(QPainter& p, const QRectF& r, double a, double periods)
{
    QPainterPath path;
    // The path has 120 segments. The envelope sin(t*pi) is 0 at both ends and 1 at t = 0.5, so the
    // wave starts and ends on the centre line and swells in the middle.
    const int steps = 120;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double envelope = std::sin(t * M_PI);
        const double y = r.center().y() - a * envelope * std::sin(t * periods * 2 * M_PI);
        const QPointF pt(r.left() + t * r.width(), y);
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    p.drawPath(path);
}

} // namespace

std::vector<QPixmap> drawInfoPictures()
{
    std::vector<QPixmap> frames;
    const QRect pc(2, 8, 26, 16);
    const QRect unit(72, 8, 26, 16);
    // The line stays 3 pixels clear of each box: pc.right() is 27 (2 + 26 - 1), so it runs from x
    // 30 to x 69 (72 - 3).
    const int lineLeft = pc.right() + 3;
    const int lineRight = unit.left() - 3;
    const int y = 16;
    for (int n = 1; n <= InfoFrames; ++n) {
        QPixmap pm(InfoWidth, InfoHeight);
        pm.fill(Qt::black);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        drawBox(p, pc, QColor(40, 70, 140), "PC");
        drawBox(p, unit, QColor(30, 110, 60), "UNIT");
        p.setPen(QPen(QColor(90, 90, 90), 2));
        p.drawLine(lineLeft, y, lineRight, y);
        if (n > 1) {
            // Frames 2..10 go out, 11..19 come back.
            const int step = n - 2;  // 0..17
            // t rises from 0 to 1 over steps 0..8 and falls back over steps 9..17. Step 4 gives
            // 0.5, so x = 30 + 0.5 * 39 = 49.5. Steps 8 and 9 both give 1, so the pulse rests at
            // the unit for two frames.
            const double t = step < 9 ? step / 8.0 : (17 - step) / 8.0;
            const double x = lineLeft + t * (lineRight - lineLeft);
            // Yellow on the way out, green on the way back. The line behind the pulse is lit in
            // the same colour up to its x.
            const QColor pulse = step < 9 ? QColor(255, 220, 0) : QColor(0, 230, 120);
            p.setPen(Qt::NoPen);
            p.setBrush(pulse);
            p.drawEllipse(QPointF(x, y), 3.5, 3.5);
            p.setPen(QPen(pulse, 2));
            p.drawLine(lineLeft, y, int(x), y);
        }
        frames.push_back(pm);
    }
    return frames;
}

QPixmap drawMakerLogo(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1 pixel so the 1-pixel outline is not clipped at the pixmap edge.
    const QRectF r(1, 1, size.width() - 2, size.height() - 2);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(20, 40, 110));
    g.setColorAt(1, QColor(60, 90, 170));
    p.setPen(QPen(QColor(10, 20, 60), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 6, 6);
    p.setPen(QPen(QColor(255, 210, 60), 2));
    p.setBrush(Qt::NoBrush);
    // The wave fills the upper 45% of the box, inset 8 pixels, with an amplitude of 17% of the
    // height. The name sits in the band from 50% to 82% and the tagline in the band from 80% to
    // 98%.
    drawWave(p, QRectF(r.left() + 8, r.top() + 6, r.width() - 16, r.height() * 0.45), r.height() * 0.17, 3.5);
    p.setPen(Qt::white);
    p.setFont(pixelFont("Liberation Sans", int(size.height() * 0.26), true));
    p.drawText(QRectF(r.left(), r.top() + r.height() * 0.5, r.width(), r.height() * 0.32), Qt::AlignCenter,
               "KELVARIN");
    p.setFont(pixelFont("Liberation Sans", int(size.height() * 0.12), false));
    p.drawText(QRectF(r.left(), r.top() + r.height() * 0.8, r.width(), r.height() * 0.18), Qt::AlignCenter,
               "Audio Signal Processing");
    return pm;
}

QPixmap drawProductLogo(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 0, 128));
    p.setFont(pixelFont("Liberation Sans", int(size.height() * 0.55), true));
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, "BRIMVALE");
    p.setPen(QPen(QColor(192, 0, 0), 2));
    // The underline runs from 10% to 90% of the width, 3 pixels above the bottom, so the 2-pixel
    // pen stays inside.
    p.drawLine(QPointF(size.width() * 0.1, size.height() - 3), QPointF(size.width() * 0.9, size.height() - 3));
    return pm;
}

QPixmap drawSplashPicture(QSize size)
{
    QPixmap pm(size);
    pm.fill(QColor(0x4A, 0x48, 0x71));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    p.setPen(QPen(QColor(255, 255, 0, 90), 2));
    // Three faint waves, each starting 6 pixels lower, with a shrinking amplitude (32%, 24%, 16%
    // of the height) and more periods (5, 7, 9).
    for (int k = 0; k < 3; ++k)
        drawWave(p, r.adjusted(10, 10 + k * 6, -10, -10), size.height() * (0.32 - k * 0.08), 5 + k * 2);
    p.setPen(QColor(255, 255, 0));
    p.setFont(pixelFont("Liberation Sans", int(size.height() * 0.3), true));
    p.drawText(r, Qt::AlignCenter, "BRIMVALE");
    return pm;
}

} // namespace master
