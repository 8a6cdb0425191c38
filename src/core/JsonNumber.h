#pragma once

#include <optional>

#include <QJsonValue>

// A whole number from JSON, from 0 to `max`: nothing for anything else. A double beyond
// the integer's range, or not finite, cannot be cast at all (undefined behaviour), so the
// range is checked first; `max` must fit the integer.
template <typename Number> std::optional<Number> WholeNumber(const QJsonValue& value, double max) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // Written so that NaN fails too.
    if (!(number >= 0 && number <= max)) {
        return std::nullopt;
    }
    const auto whole = static_cast<Number>(number);
    if (static_cast<double>(whole) != number) {
        return std::nullopt;
    }
    return whole;
}
