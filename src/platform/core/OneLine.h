#pragma once
// Text from outside (an incubator's name, the last line a child program
// wrote) made fit to leave as one line: into the event journal, on standard
// error, into a child's environment, into a mail. Whoever reads it there (a
// terminal, a line-based parser, a mail server) sees printable characters
// only: every control character, C0 (TAB, CR and LF among them), DEL and C1
// (whose CSI a terminal takes as ESC [), and the Unicode line and paragraph
// separators become a blank each. Nothing else changes, so a clean text
// stays as it was.
#include <QString>

QString OneLine(QString text);
