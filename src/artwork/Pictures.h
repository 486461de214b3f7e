#pragma once
// The program's pictures, drawn at start rather than shipped as image files.
#include <QPixmap>

QPixmap SplashPicture();      // 600 x 440
QPixmap LogoPicture();        // 106 x 59
QPixmap ExportGlyph();        // 16 x 16, the spreadsheet button's glyph
QPixmap PortPickerPicture();  // 316 x 41
QPixmap ApplicationIcon();    // 64 x 64
