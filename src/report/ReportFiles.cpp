#include "ReportFiles.h"

#include "Errors.h"
#include "ReportPage.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

constexpr int kPdfDpi = 300;
constexpr int kPngDpi = 150;

}  // namespace

void WriteReportPdf(const QString& path, const ReportContent& content)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(kPdfDpi);
    writer.setTitle("Incubator temperature report");
    writer.setCreator("hvx report");
    QPainter painter;
    if (!painter.begin(&writer))
        throw HarvixError(QString("%1: cannot be written").arg(path));
    PaintReportPage(painter, QSizeF(writer.width(), writer.height()), kPdfDpi, content);
    if (!painter.end())
        throw HarvixError(QString("%1: cannot be written").arg(path));
}

void WriteReportPng(const QString& path, const ReportContent& content)
{
    QImage image(kReportPngWidth, kReportPngHeight, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kPngDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PaintReportPage(painter, QSizeF(image.width(), image.height()), kPngDpi, content);
    }
    if (!image.save(path, "PNG"))
        throw HarvixError(QString("%1: cannot be written").arg(path));
}
