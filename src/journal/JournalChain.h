#pragma once
// Each line of the event journal ends in a field that ties it to the line
// before it: the first 16 hex digits of SHA-256 over the previous line's
// field and this line up to its own field. A line edited, taken out, put in
// or moved by hand then no longer follows from its neighbours. The chain
// starts from 16 zeros on a journal's first line and after a line without a
// field (journals of earlier versions had none).
#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace JournalChain {

inline constexpr qsizetype kFieldChars = 16;
// The field before the first line.
inline const QByteArray kStart(kFieldChars, '0');

// The field of a line whose text up to its field is `body` (UTF-8, without
// the TAB in front of the field), following a line whose field is `previous`.
QByteArray NextField(QByteArrayView previous, QByteArrayView body);

// Exactly 16 lower-case hex digits.
bool IsField(QByteArrayView text);
bool IsField(QStringView text);

// A line cut into the part the field covers and the field, which is empty
// for a line without one. The field is the part behind a third TAB when it
// has the field's form; the text of an event never holds a TAB.
struct SplitLine {
    QByteArrayView body;
    QByteArrayView field;
};
SplitLine Split(QByteArrayView line);

// What a writer chains its next line to, given the journal's last line: its
// field, or the start when it has none.
QByteArray FieldAfter(QByteArrayView lastLine);

}  // namespace JournalChain
