#pragma once
// The event words of the journal, one per kind of event.
#include <QString>

namespace JournalWord {
inline const QString PortOpened = "port-opened";
inline const QString PortFailed = "port-failed";
inline const QString LinkLost = "link-lost";
inline const QString LinkBack = "link-back";
inline const QString LoggingStarted = "logging-started";
inline const QString LoggingStopped = "logging-stopped";
inline const QString AlarmRaised = "alarm-raised";
inline const QString AlarmAcknowledged = "alarm-acknowledged";
inline const QString AlarmCleared = "alarm-cleared";
// An error the program reported to the user (a log that could not be
// written, ...), every one, repeats included.
inline const QString Error = "error";
// A log mended when a session started on it (a cut write completed, a
// partial record kept aside).
inline const QString LogRepaired = "log-repaired";
// A setting the program did not know and so ignored (a mistyped key).
inline const QString SettingIgnored = "setting-ignored";
// A notice of an alarm delivered (mail, command), and one that failed.
inline const QString Notified = "notified";
inline const QString NotifyFailed = "notify-failed";
// A checkpoint of a log's seal, with its count and hash: a witness outside
// the log and its seal. A seal that could not be made or written.
inline const QString Sealed = "sealed";
inline const QString SealFailed = "seal-failed";
// The seal key's signature over the journal's chain as it stands (JournalSeal.h).
inline const QString SealedJournal = "sealed-journal";
// The wall clock moved against the steady one by more than a minute (set by
// hand, or stepped by a time server): the old and the new time.
inline const QString ClockJump = "clock-jump";
// The system says its clock is not kept synchronized any more, and again.
inline const QString ClockUnsynchronized = "clock-unsynchronized";
inline const QString ClockSynchronized = "clock-synchronized";
// Who changed what (ChangeText.h): one setting's old and new value; every
// setting a recorder starts with, the first time it starts; a program
// started and stopped, with its version and its user; a seal key made; a log
// made anew or gone on with.
inline const QString SettingChanged = "setting-changed";
inline const QString Settings = "settings";
inline const QString ProgramStarted = "program-started";
inline const QString ProgramStopped = "program-stopped";
inline const QString SealKeyMade = "seal-key-made";
inline const QString LogCreated = "log-created";
inline const QString LogOpened = "log-opened";
// Every word the journal writes; a reader takes no other.
inline const QString All[] = {PortOpened,     PortFailed,  LinkLost,          LinkBack,     LoggingStarted,
                              LoggingStopped, AlarmRaised, AlarmAcknowledged, AlarmCleared, Error,
                              SettingIgnored, Notified,    NotifyFailed,      LogRepaired,  Sealed,
                              SealFailed,     ClockJump,   ClockUnsynchronized, ClockSynchronized, SealedJournal,
                              SettingChanged, Settings,    ProgramStarted,    ProgramStopped, SealKeyMade,
                              LogCreated,     LogOpened};
// The words of the change trail: what `hvx events --changes` and the
// report's changes list.
inline const QString Changes[] = {SettingChanged, Settings,   ProgramStarted, ProgramStopped,
                                  SealKeyMade,    LogCreated, LogOpened};
}  // namespace JournalWord
