#pragma once
// Where the port picker finds port names.
#include <QString>
#include <QStringList>

class PortListSources {
public:
    virtual ~PortListSources() = default;
    // The system's list: the ports named with --port first, then the serial
    // ports the system knows, by name.
    virtual QStringList SystemPorts() const = 0;
    virtual QString ExecutableFolder() const = 0;
    // The lines of a text file, each unchanged but for its line end. Throws
    // EInOutError when the file cannot be read.
    virtual QStringList ReadLines(const QString& path) const;
};

class SystemPortListSources final : public PortListSources {
public:
    explicit SystemPortListSources(QStringList commandLinePorts)
        : commandLinePorts_(std::move(commandLinePorts)) {}
    QStringList SystemPorts() const override;
    QString ExecutableFolder() const override;

private:
    QStringList commandLinePorts_;
};
