/*
 * Rewrites the by-value copy in place, one UTF-16 unit at a time, so its length never changes.
 */
#include "OneLine.h"

QString OneLine(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}
