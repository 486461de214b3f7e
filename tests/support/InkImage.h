#pragma once
// Text as pixels: where a rendering has ink, and whether a word rendered on
// its own appears whole inside a bigger rendering.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <vector>

// True where a pixel differs clearly from the background.
inline std::vector<std::vector<bool>> InkOf(const QImage& image, const QColor& background)
{
    std::vector<std::vector<bool>> ink(image.height(), std::vector<bool>(image.width()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ink[y][x] = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                            std::abs(c.blue() - background.blue()) > 90;
        }
    return ink;
}

// `text` drawn alone in `font` and `colour` on `background`, cropped to its ink.
inline QImage WordImage(const QString& text, const QFont& font, const QColor& colour, const QColor& background)
{
    const QFontMetrics fm(font);
    QImage image(fm.horizontalAdvance(text) + 4, fm.height() + 4, QImage::Format_RGB32);
    image.fill(background);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(2, 2 + fm.ascent(), text);
    }
    const auto ink = InkOf(image, background);
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink[y][x]) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right < 0 ? QImage() : image.copy(left, top, right - left + 1, bottom - top + 1);
}

// Whether the ink of `word` appears whole somewhere in `image`: some place
// where the two share at least 80 % of their ink (text drawn at a fraction of
// a pixel shades its edges a little differently; a word cut short, or
// missing, shares far less).
inline bool ShowsWhole(const QImage& image, const QImage& word, const QColor& background)
{
    if (word.isNull() || word.width() > image.width() || word.height() > image.height())
        return false;
    const auto hay = InkOf(image, background);
    const auto needle = InkOf(word, background);
    for (int y = 0; y + word.height() <= image.height(); ++y)
        for (int x = 0; x + word.width() <= image.width(); ++x) {
            int both = 0, either = 0;
            for (int j = 0; j < word.height(); ++j)
                for (int i = 0; i < word.width(); ++i) {
                    both += hay[y + j][x + i] && needle[j][i];
                    either += hay[y + j][x + i] || needle[j][i];
                }
            if (either > 0 && both * 5 >= either * 4)
                return true;
        }
    return false;
}
