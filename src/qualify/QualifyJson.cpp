/*
 * Turns a finished protocol into an indented JSON document: one root object with format 1, the
 * overall result from Outcome(), the run's target, version, machine, user, clock and scratch
 * folder, and one object per step carrying its texts and its verdict as VerdictWord spells it.
 */
#include "QualifyJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray QualifyJson(const QualifyProtocol& p)
{
    QJsonArray steps;
    for (const QualifyStep& s : p.steps)
        steps.append(QJsonObject{{"id", s.id},
                                 {"title", s.title},
                                 {"procedure", s.procedure},
                                 {"expected", s.expected},
                                 {"observed", s.observed},
                                 {"result", VerdictWord(s.verdict)}});
    // The start time is converted to a fixed offset equal to its own, so the ISO string keeps the
    // local wall time and also carries that offset.
    const QJsonObject root{{"format", 1},
                           {"result", p.Outcome()},
                           {"target", p.target},
                           {"version", p.version},
                           {"host", p.hostName},
                           {"system", p.system},
                           {"user", p.user},
                           {"clock", p.clock},
                           {"scratch", p.scratch},
                           {"started", p.started.toOffsetFromUtc(p.started.offsetFromUtc()).toString(Qt::ISODate)},
                           {"seconds", p.seconds},
                           {"steps", steps}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}
