#include "discovery/UnitChoice.h"

#include "image/CZELUpdaterDoc.h"
#include "platform/AddressText.h"
#include "platform/Texts.h"

#include <algorithm>

namespace {

QString InterfaceName(const SearchResult& unit, std::span<const SystemAddressRow> links) {
    if (unit.interfaceAddress != 0) {
        const auto row = std::ranges::find_if(links, [&](const SystemAddressRow& r) {
            return r.entry.address == unit.interfaceAddress;
        });
        if (row != links.end()) {
            return QString::fromStdString(row->name);
        }
    }
    // Probed by its own address, or the interface has gone meanwhile.
    const std::optional<std::string> name = LinkNameFor(unit.address, links);
    return name ? QString::fromStdString(*name) : QString();
}

} // namespace

std::vector<UnitChoiceRow> UnitChoiceRows(std::span<const SearchResult> units,
                                          std::span<const SystemAddressRow> links) {
    std::vector<UnitChoiceRow> rows;
    rows.reserve(units.size());
    for (const SearchResult& unit : units) {
        UnitChoiceRow row;
        row.address = platform::AddressText(unit.address);
        row.version = CZELUpdaterDoc::FormatVersionText(unit.version);
        row.interfaceName = InterfaceName(unit, links);
        row.spoken =
            platform::Tr(platform::Text::UnitRow)
                .arg(row.address, row.version,
                     row.interfaceName.isEmpty() ? QStringLiteral("-") : row.interfaceName);
        rows.push_back(std::move(row));
    }
    return rows;
}
