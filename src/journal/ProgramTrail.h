#pragma once
// A program's start and stop in the journal: program-started when made,
// program-stopped with the reason once, whichever way the program ends
// (a plain exit when nobody said otherwise).
#include "Clock.h"
#include "EventJournal.h"

class ProgramTrail {
public:
    ProgramTrail(EventJournal& journal, const Clock& clock, QString program, QString version);
    ~ProgramTrail();
    ProgramTrail(const ProgramTrail&) = delete;
    ProgramTrail& operator=(const ProgramTrail&) = delete;

    // The first reason given is the one journaled; later ones are dropped.
    void Stopped(const QString& reason);
    // The login of the process, as every line of the trail names it.
    const QString& Login() const { return login_; }

private:
    EventJournal& journal_;
    const Clock& clock_;
    QString program_, version_, login_;
    bool stopped_ = false;
};
