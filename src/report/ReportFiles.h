#pragma once
// The report page as a file: a one-page A4 PDF through QPdfWriter, or the
// same page as a PNG through QImage. Needs a QGuiApplication (fonts); the
// offscreen platform is enough.
#include "ReportContent.h"

#include <QString>

#include <functional>

class QPainter;
class QPdfWriter;

// The resolution every PDF of the program is drawn at.
inline constexpr int kPdfDpi = 300;

// An A4 PDF without margins, white, drawn by `draw` (which may add pages
// through the writer). Raises HarvixError naming the file when it cannot
// be written.
void WriteA4Pdf(const QString& path, const QString& title, const QString& creator,
                const std::function<void(QPdfWriter&, QPainter&)>& draw);

// Raises HarvixError naming the file when it cannot be written.
void WriteReportPdf(const QString& path, const ReportContent& content);
void WriteReportPng(const QString& path, const ReportContent& content);

// The PNG's size: A4 at 150 dots per inch.
constexpr int kReportPngWidth = 1240;
constexpr int kReportPngHeight = 1754;
