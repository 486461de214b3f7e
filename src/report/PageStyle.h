#pragma once
// The look of the pages hvx prints for the lab book: the heading colour, the
// fonts, the margins, and a writer that sets lines and shaded tables down the
// page in points, whatever the device's resolution.
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <vector>

namespace ReportStyle {

inline const QColor kHeading(2, 53, 115);  // the program's header panels
inline const QColor kQuiet(90, 90, 90);
inline const QColor kRowShade(240, 243, 248);
constexpr double kMargin = 42;       // points

inline QFont Font(double points, bool bold = false)
{
    QFont font("DejaVu Sans");
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

class PageWriter {
public:
    PageWriter(QPainter& painter, double pt, double width) : p_(painter), pt_(pt), width_(width) {}

    double Pt(double points) const { return points * pt_; }
    double Left() const { return Pt(kMargin); }
    double Right() const { return width_ - Pt(kMargin); }
    double TextWidth() const { return Right() - Left(); }

    // A line of text at the current position; returns its height.
    void Line(const QString& text, const QFont& font, const QColor& colour = Qt::black, double after = 0)
    {
        p_.setFont(font);
        p_.setPen(colour);
        const QFontMetricsF m(font, p_.device());
        p_.drawText(QPointF(Left(), y + m.ascent()), m.elidedText(text, Qt::ElideMiddle, TextWidth()));
        y += m.height() + Pt(after);
    }

    // Text wrapped at word boundaries over the width, `indent` points in;
    // for texts of any length, such as what a program said.
    void Paragraph(const QString& text, const QFont& font, const QColor& colour = Qt::black, double after = 0,
                   double indent = 0)
    {
        p_.setFont(font);
        p_.setPen(colour);
        const QRectF room(Left() + Pt(indent), y, TextWidth() - Pt(indent), 1e9);
        const QRectF used = p_.boundingRect(room, Qt::TextWordWrap, text);
        p_.drawText(room, Qt::TextWordWrap, text);
        y += used.height() + Pt(after);
    }

    // How high Paragraph would set the text.
    double ParagraphHeight(const QString& text, const QFont& font, double indent = 0) const
    {
        p_.setFont(font);
        const QRectF room(Left() + Pt(indent), 0, TextWidth() - Pt(indent), 1e9);
        return p_.boundingRect(room, Qt::TextWordWrap, text).height();
    }

    // Rows of cells in columns that start at the given points from the left.
    void Table(const std::vector<QStringList>& rows, const std::vector<double>& columns, const QFont& font,
               bool headed)
    {
        const QFontMetricsF m(font, p_.device());
        const double rowHeight = m.height() + Pt(4);
        for (size_t r = 0; r < rows.size(); ++r) {
            const bool head = headed && r == 0;
            if (head || r % 2 == (headed ? 0 : 1))
                p_.fillRect(QRectF(Left(), y, TextWidth(), rowHeight), head ? QColor(222, 228, 240) : kRowShade);
            QFont cellFont = font;
            cellFont.setBold(head);
            p_.setFont(cellFont);
            p_.setPen(Qt::black);
            for (int c = 0; c < rows[r].size(); ++c) {
                const double x = Left() + Pt(columns[static_cast<size_t>(c)]) + Pt(4);
                const double right = c + 1 < rows[r].size() ? Left() + Pt(columns[static_cast<size_t>(c) + 1]) : Right();
                p_.drawText(QPointF(x, y + Pt(2) + m.ascent()),
                            m.elidedText(rows[r][c], Qt::ElideRight, right - x - Pt(4)));
            }
            y += rowHeight;
        }
    }

    double y = 0;

private:
    QPainter& p_;
    double pt_;
    double width_;
};

}  // namespace ReportStyle
