/*
 * Journals the program's start when made and its stop once: on the first Stopped call, or else
 * from the destructor with the reason "exit". The login is read once, at construction.
 */
#include "ProgramTrail.h"

#include "ChangeText.h"
#include "JournalWords.h"
#include "SystemUser.h"

ProgramTrail::ProgramTrail(EventJournal& journal, const Clock& clock, QString program, QString version)
    : journal_(journal), clock_(clock), program_(std::move(program)), version_(std::move(version)),
      login_(ThisUserName())
{
    journal_.Write(clock_.Now(), JournalWord::ProgramStarted, ProgramStartedText(program_, version_, login_));
}

ProgramTrail::~ProgramTrail() { Stopped("exit"); }

void ProgramTrail::Stopped(const QString& reason)
{
    // Keeps the destructor's own call from writing a second stop after an explicit one.
    if (stopped_)
        return;
    stopped_ = true;
    journal_.Write(clock_.Now(), JournalWord::ProgramStopped, ProgramStoppedText(program_, version_, login_, reason));
}
