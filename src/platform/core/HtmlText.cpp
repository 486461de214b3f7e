/*
 * Escapes text for HTML, adding the apostrophe that toHtmlEscaped leaves alone.
 */
#include "HtmlText.h"

QString HtmlEscaped(const QString& text) { return text.toHtmlEscaped().replace('\'', "&#39;"); }
