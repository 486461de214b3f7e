#include "LabSettings.h"

#include "RecorderAddress.h"

namespace {

// QSettings gives a value with commas as a list and one without as a text.
QStringList Items(const QVariant& value)
{
    const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString();
    QStringList items;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            items << part.trimmed();
    return items;
}

}  // namespace

QStringList ReadLabSettings(const QSettings& store, LabSettings& out)
{
    QStringList problems;
    out = {};
    for (const QString& item : Items(store.value("lab/recorders"))) {
        QString error;
        if (const std::optional<QString> address = ParseRecorderAddress(item, error)) {
            if (!out.recorders.contains(*address))
                out.recorders << *address;
        } else {
            problems << "[lab] recorders: " + error;
        }
    }
    const QString prometheus = store.value("lab/prometheus").toString().trimmed();
    if (!prometheus.isEmpty()) {
        QString error;
        if (const std::optional<QString> address = ParseRecorderAddress(prometheus, error))
            out.prometheus = *address;
        else
            problems << "[lab] prometheus: " + error;
    }
    return problems;
}

void WriteLabRecorders(QSettings& store, const QStringList& recorders)
{
    // One text, so that a single address reads back as the same list.
    store.setValue("lab/recorders", recorders.join(", "));
}
