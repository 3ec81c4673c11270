#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

// Enumerations whose cases are stored as text keep that text in one table:
// specialise RawValues<E> with
//     static constexpr std::array<std::pair<E, const char *>, N> table{...};
// listing every case in declaration order. toRaw/fromRaw/allCases then work for E.
template <typename E>
struct RawValues;

template <typename E>
QString toRaw(E value)
{
    for (const auto &[candidate, raw] : RawValues<E>::table) {
        if (candidate == value)
            return QString::fromLatin1(raw);
    }
    return {};
}

// The case whose stored text is exactly `text` (case-sensitive), or none.
template <typename E>
std::optional<E> fromRaw(QStringView text)
{
    for (const auto &[candidate, raw] : RawValues<E>::table) {
        if (text == QLatin1String(raw))
            return candidate;
    }
    return std::nullopt;
}

// Every case, in declaration order.
template <typename E>
constexpr auto allCases()
{
    constexpr auto &table = RawValues<E>::table;
    std::array<E, table.size()> cases{};
    for (std::size_t i = 0; i < table.size(); ++i)
        cases[i] = table[i].first;
    return cases;
}
