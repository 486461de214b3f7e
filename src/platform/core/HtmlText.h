#pragma once
// Text from outside (a name, a reason, a log's file name, a query's value)
// placed in a page the program writes.
#include <QString>

// `text` as HTML text or a double- or single-quoted attribute value.
QString HtmlEscaped(const QString& text);
