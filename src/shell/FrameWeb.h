#pragma once
// The window's web front beyond its status: acknowledging from a mail's link
// or a signed-in user's form, and the history of the log it is writing,
// read through the interface window as it is at each request.
#include "AckFront.h"
#include "Clock.h"
#include "EventJournal.h"
#include "HistoryService.h"

#include <functional>
#include <memory>
#include <vector>

class TForm1;

struct FrameWeb {
    std::unique_ptr<AckFront> acknowledgements;  // none when its secret cannot be read or made
    std::unique_ptr<HistoryService> history;

    std::vector<WebRoute> Routes() const;
};

// `form`: the interface window, nullptr before it exists. `error`: why there
// are no acknowledgements, when there are none.
FrameWeb MakeFrameWeb(std::function<TForm1*()> form, const Clock& clock, const EventJournal& journal,
                      const QString& incubator, const QString& sealKeyPath, QString& error);
