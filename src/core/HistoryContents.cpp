#include "core/HistoryContents.h"

#include <map>

std::vector<HistoryRecord> HistoryContents::UnfinishedAttempts() const {
    // An attempt that sent nothing left the unit as the one before it did: it settles
    // nothing.
    std::map<QString, std::size_t> lastOfUnit;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        if (!attempts[i].SentNothing()) {
            lastOfUnit[attempts[i].address] = i;
        }
    }
    std::vector<HistoryRecord> unfinished;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        const HistoryRecord& a = attempts[i];
        if (lastOfUnit[a.address] == i && (a.WasCut() || a.EndUnknown())) {
            unfinished.push_back(a);
        }
    }
    return unfinished;
}
