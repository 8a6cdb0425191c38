#include "discovery/CLocalAddressTable.h"

#include "discovery/SystemAddressList.h"

#include <limits>
#include <thread>
#include <utility>

CLocalAddressTable::CLocalAddressTable() : CLocalAddressTable(&ReadSystemAddressList) {}

CLocalAddressTable::CLocalAddressTable(Source source, Pause pause)
    : m_source(std::move(source)), m_pause(std::move(pause)) {}

void CLocalAddressTable::Sleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

void CLocalAddressTable::Read(std::int32_t& count, const InterfaceAddress*& entries) {
    std::optional<std::vector<InterfaceAddress>> rows;
    // An unreadable list is final; an empty one may be caught while interfaces change,
    // so it is asked for again, a little later each time.
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        if (attempt > 0 && m_pause) {
            m_pause(kRetryPause);
        }
        rows = m_source ? m_source() : std::nullopt;
        if (!rows || !rows->empty()) {
            break;
        }
    }

    if (rows && !rows->empty() &&
        rows->size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        // Room for every row; rows left out leave unused room at the end.
        m_entries.assign(rows->size(), InterfaceAddress{});
        m_nCount = 0;
        for (const InterfaceAddress& row : *rows) {
            if (row.address != kLoopback) {
                m_entries[static_cast<std::size_t>(m_nCount++)] = row;
            }
        }
    } else {
        m_nCount = 0;
        m_entries.assign(1, InterfaceAddress{});
    }
    count = m_nCount;
    entries = m_entries.data();
}
