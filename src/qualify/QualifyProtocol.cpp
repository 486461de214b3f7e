/*
 * Maps verdicts to the lower-case words used in the JSON and folds the steps' verdicts into a
 * single outcome.
 */
#include "QualifyProtocol.h"

QString VerdictWord(StepVerdict verdict)
{
    switch (verdict) {
    case StepVerdict::Pass: return "pass";
    case StepVerdict::Fail: return "fail";
    case StepVerdict::Notice: return "notice";
    case StepVerdict::NotApplicable: return "not applicable";
    case StepVerdict::NotRun: return "not run";
    }
    return "fail";
}

QString QualifyProtocol::Outcome() const
{
    bool incomplete = false;
    for (const QualifyStep& s : steps) {
        // The first Fail decides at once. For example, Pass, NotRun, Fail gives "fail", and Pass,
        // NotRun, Notice gives "incomplete"; an empty list gives "pass".
        if (s.verdict == StepVerdict::Fail)
            return "fail";
        incomplete = incomplete || s.verdict == StepVerdict::NotRun;
    }
    return incomplete ? "incomplete" : "pass";
}
