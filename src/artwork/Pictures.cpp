/*
 * Paints the program's pictures in code onto pixmaps: the splash, the logo, the export glyph, the
 * port picker banner and the icon. Most start from a navy fill; the glyph and icon start
 * transparent. Several share a curve that rises, overshoots and settles, drawn into whatever
 * rectangle they pass.
 */
#include "Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

const QColor kNavy(2, 53, 115);
const QColor kTeal(64, 200, 190);
const QColor kAmber(255, 190, 60);

// A trace that settles onto a setpoint, as an incubator warming up does.
QPainterPath WarmUpCurve(const QRectF& r)
{
    QPainterPath path;
    for (int i = 0; i <= 100; ++i) {
        const double t = i / 100.0;
        // A damped oscillation: t = 0 gives 0, near t = 0.35 cos(9t) is about -1 and e^(-5t) about
        // 0.17, overshooting to about 1.17, and t = 1 ends near 1.
        const double settle = 1.0 - std::exp(-5.0 * t) * std::cos(9.0 * t);
        // The curve settles at 80% of the height, the height at which the splash draws its
        // setpoint line.
        const QPointF p(r.left() + t * r.width(), r.bottom() - settle * 0.8 * r.height());
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

void GraphPaper(QPainter& p, const QRect& r, int step, const QColor& color)
{
    p.setPen(QPen(color, 1));
    // Lines start at the left edge every step and stop past right(): for the splash's 520-wide
    // grid from 40 the last line is at 540, since right() is 559.
    for (int x = r.left(); x <= r.right(); x += step)
        p.drawLine(x, r.top(), x, r.bottom());
    for (int y = r.top(); y <= r.bottom(); y += step)
        p.drawLine(r.left(), y, r.right(), y);
}

QPixmap Blank(int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(kNavy);
    return pm;
}

}  // namespace

QPixmap SplashPicture()
{
    QPixmap pm = Blank(600, 440);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 440);
    // Qt's factors: darker(140) and lighter(130) give a gradient from a deeper to a paler navy.
    sky.setColorAt(0, kNavy.darker(140));
    sky.setColorAt(1, kNavy.lighter(130));
    p.fillRect(pm.rect(), sky);
    // Alpha 28 keeps the grid faint under the trace.
    GraphPaper(p, QRect(40, 150, 520, 230), 20, QColor(255, 255, 255, 28));

    // Setpoint line and the trace settling onto it.
    const QRectF plot(40, 150, 520, 230);
    p.setPen(QPen(QColor(255, 80, 80, 200), 2, Qt::DashLine));
    // Drawn at 80% of the plot's height, where WarmUpCurve settles.
    p.drawLine(QPointF(plot.left(), plot.bottom() - 0.8 * plot.height()),
               QPointF(plot.right(), plot.bottom() - 0.8 * plot.height()));
    p.setPen(QPen(kTeal, 3));
    p.drawPath(WarmUpCurve(plot));

    // A thermometer on the left of the title.
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(44, 30, 18, 80), 9, 9);
    p.setBrush(QColor(255, 80, 80));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(53, 108), 14, 14);
    p.drawRect(QRectF(49, 55, 8, 50));

    p.setPen(Qt::white);
    // Qt substitutes another font when this family is not installed.
    QFont title("DejaVu Sans");
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(80, 24, 360, 70), Qt::AlignLeft | Qt::AlignVCenter, "HARVIX");
    QFont sub("DejaVu Sans");
    sub.setPixelSize(17);
    p.setFont(sub);
    p.drawText(QRect(84, 90, 400, 26), Qt::AlignLeft | Qt::AlignVCenter,
               "Incubator temperature logging");

    // The place of the "Run Software" label: a button face it sits on.
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.setBrush(QColor(255, 255, 255, 36));
    // Half-pixel coordinates put the 1-pixel outline on pixel centres, so it stays sharp under
    // antialiasing.
    p.drawRoundedRect(QRectF(456.5, 24.5, 112, 56), 8, 8);

    p.setPen(QColor(255, 255, 255, 150));
    QFont foot("DejaVu Sans");
    foot.setPixelSize(12);
    p.setFont(foot);
    p.drawText(QRect(40, 396, 520, 24), Qt::AlignLeft | Qt::AlignVCenter,
               "Live readings  \u2022  120-minute trend  \u2022  block log files  \u2022  export");
    return pm;
}

QPixmap LogoPicture()
{
    QPixmap pm = Blank(106, 59);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(Qt::NoBrush);
    // Offset by half a pixel so the 1-pixel border lies inside the 106 x 59 pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, 105, 58), 6, 6);
    p.setPen(QPen(kTeal, 2));
    p.drawPath(WarmUpCurve(QRectF(8, 32, 90, 20)));
    p.setPen(Qt::white);
    QFont f("DejaVu Sans");
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 2, 106, 30), Qt::AlignCenter, "HARVIX");
    return pm;
}

QPixmap ExportGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(16, 110, 60));
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 13, 13);
    p.fillRect(2, 2, 12, 3, QColor(16, 110, 60));
    p.setPen(QColor(16, 110, 60, 160));
    // Rows at 8 and 11 and columns at 6 and 10 divide the sheet below its coloured heading band
    // into cells.
    for (int y = 8; y < 14; y += 3)
        p.drawLine(2, y, 13, y);
    for (int x = 6; x < 14; x += 4)
        p.drawLine(x, 5, x, 13);
    return pm;
}

QPixmap PortPickerPicture()
{
    QPixmap pm = Blank(316, 41);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 316, 0);
    g.setColorAt(0, kNavy);
    g.setColorAt(1, kNavy.lighter(160));
    p.fillRect(pm.rect(), g);
    // A nine-pin serial connector outline on the left.
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    // A trapezoid, wider at the top.
    QPolygonF shell({{10, 9}, {62, 9}, {56, 32}, {16, 32}});
    p.drawPolygon(shell);
    p.setBrush(kAmber);
    p.setPen(Qt::NoPen);
    // Five pins in the top row and four below, offset by half the 8-pixel spacing between them.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(20 + i * 8, 16), 2.2, 2.2);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(24 + i * 8, 25), 2.2, 2.2);
    return pm;
}

QPixmap ApplicationIcon()
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kNavy);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.setPen(QPen(kTeal, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(WarmUpCurve(QRectF(10, 16, 44, 34)));
    return pm;
}
