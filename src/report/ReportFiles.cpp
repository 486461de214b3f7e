/*
 * Writes the report page to a file: either a PDF on a margin-free A4 QPdfWriter at kPdfDpi, or a
 * PNG on a white 150 dpi image. Both paths call PaintReportPage with the device's size and dpi, so
 * the layout in points scales to either device.
 */
#include "ReportFiles.h"

#include "Errors.h"
#include "ReportPage.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr int kPngDpi = 150;

}  // namespace

void WriteA4Pdf(const QString& path, const QString& title, const QString& creator,
                const std::function<void(QPdfWriter&, QPainter&)>& draw)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With zero margins, the writer's width and height are the whole sheet in device units, and
    // the page painter uses them as the page.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(kPdfDpi);
    writer.setTitle(title);
    writer.setCreator(creator);
    QPainter painter;
    if (!painter.begin(&writer))
        throw HarvixError(QString("%1: cannot be written").arg(path));
    draw(writer, painter);
    // end() is where the PDF is finished, so a failure there is reported just like a failure in
    // begin().
    if (!painter.end())
        throw HarvixError(QString("%1: cannot be written").arg(path));
}

void WriteReportPdf(const QString& path, const ReportContent& content)
{
    WriteA4Pdf(path, "Incubator temperature report", "hvx report", [&](QPdfWriter& writer, QPainter& painter) {
        PaintReportPage(painter, QSizeF(writer.width(), writer.height()), kPdfDpi, content);
    });
}

void WriteReportPng(const QString& path, const ReportContent& content)
{
    QImage image(kReportPngWidth, kReportPngHeight, QImage::Format_RGB32);
    // Turns dpi into dots per metre: 150 / 0.0254 ≈ 5905.5, rounded to 5906. A viewer then reads
    // 1240 pixels as about 210 mm.
    const int dotsPerMeter = qRound(kPngDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    {
        // The painter is scoped so that it ends painting on the image before save() reads it.
        QPainter painter(&image);
        PaintReportPage(painter, QSizeF(image.width(), image.height()), kPngDpi, content);
    }
    if (!image.save(path, "PNG"))
        throw HarvixError(QString("%1: cannot be written").arg(path));
}
