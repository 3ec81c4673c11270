#pragma once

#include "platform/RawValueTable.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

// The result of a layout analysis before export: what may lay out poorly on a
// printed page, a few counts and an estimate of the page count.

enum class ContentIssueType { wideTable, longCodeLine, largeImage, longHeading, deepNesting };

template <>
struct RawValues<ContentIssueType>
{
    static constexpr std::array<std::pair<ContentIssueType, const char *>, 5> table{{
        {ContentIssueType::wideTable, "wide_table"},
        {ContentIssueType::longCodeLine, "long_code_line"},
        {ContentIssueType::largeImage, "large_image"},
        {ContentIssueType::longHeading, "long_heading"},
        {ContentIssueType::deepNesting, "deep_nesting"},
    }};
};

// Ordered by seriousness: info < warning < error.
enum class ContentIssueSeverity { info, warning, error };

template <>
struct RawValues<ContentIssueSeverity>
{
    static constexpr std::array<std::pair<ContentIssueSeverity, const char *>, 3> table{{
        {ContentIssueSeverity::info, "info"},
        {ContentIssueSeverity::warning, "warning"},
        {ContentIssueSeverity::error, "error"},
    }};
};

struct ContentIssue
{
    QUuid id;   // new for every issue raised, so equal findings of two runs differ
    ContentIssueType type = ContentIssueType::wideTable;
    ContentIssueSeverity severity = ContentIssueSeverity::info;
    QString description;               // what was found, with the measured number
    std::optional<QString> suggestion; // what the user can do

    bool operator==(const ContentIssue &) const = default;
};

// Counts gathered by one walk. Lengths are in user-perceived characters.
struct ContentStats
{
    int64_t tableCount = 0;
    int64_t maxTableColumns = 0;     // header cells of the widest table
    int64_t codeBlockCount = 0;
    int64_t maxCodeLineLength = 0;
    int64_t imageCount = 0;
    int64_t headingCount = 0;
    int64_t maxNestingDepth = 0;     // a top-level list is level 1
    int64_t characterCount = 0;      // headings, paragraphs, text, code, table cells
    int64_t wordCount = 0;           // headings, paragraphs, text

    bool operator==(const ContentStats &) const = default;
};

struct ContentAnalysis
{
    QList<ContentIssue> issues;       // in the order they were raised
    int64_t estimatedPageCount = 1;
    ContentStats contentStats;

    bool operator==(const ContentAnalysis &) const = default;
};
