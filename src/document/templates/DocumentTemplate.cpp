/*
 * Turns each built-in template into its raw string, display name, symbol name and Markdown body.
 * Names come from one constant table, read by index in one direction and searched in the other,
 * while bodies sit in separate string constants picked by a switch. content() takes a body and
 * puts dateStamp()'s text wherever the body has "%1". A new template therefore needs an
 * enumerator, a row at the same position and a case in bodyOf.
 */
#include "document/templates/DocumentTemplate.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

struct TemplateRow {
    DocumentTemplate documentTemplate;
    // Must differ from row to row, because fromRaw returns the first match.
    const char *raw;
    const char *displayName;
    const char *symbolName;
};

using T = DocumentTemplate;

// The rows stand in the order of the enumerators, as rowOf uses the enumerator's value as the
// index: changelog has the value 4 and so takes the fifth row. A row out of place would give a
// template another one's names.
constexpr TemplateRow templateRows[] = {
    {T::readme, "readme", "README", "doc.text"},
    {T::meetingNotes, "meetingNotes", "Meeting Notes", "person.3"},
    {T::blogPost, "blogPost", "Blog Post", "newspaper"},
    {T::projectPlan, "projectPlan", "Project Plan", "list.clipboard"},
    {T::changelog, "changelog", "Changelog", "clock.arrow.circlepath"},
    {T::vaultNote, "vaultNote", "Vault Note", "link"},
    {T::vaultMeeting, "vaultMeeting", "Vault Meeting", "person.2.circle"},
    {T::vaultDaily, "vaultDaily", "Vault Daily", "calendar"},
};

// There is no range check, so the argument must be one of the declared enumerators; an integer
// cast from elsewhere has to be checked before it gets here.
const TemplateRow &rowOf(DocumentTemplate documentTemplate)
{
    return templateRows[static_cast<int>(documentTemplate)];
}

// The one body without "%1"; content() returns it unchanged whatever the day.
const char *const readmeBody =
    "# Project Name\n\nBrief description of the project.\n\n## Features\n\n- Feature 1\n- Feature 2\n- Feature 3\n\n"
    "## Installation\n\n```bash\n# Installation instructions\n```\n\n## Usage\n\n```bash\n# Usage example\n```\n\n"
    "## Contributing\n\nContributions are welcome! Please read the contributing guidelines first.\n\n"
    "## License\n\nMIT License";

// Bodies with "%1" where the date stamp goes.
const char *const meetingNotesBody =
    "# Meeting Notes\n\n**Date:** %1\n**Attendees:**\n\n## Agenda\n\n1. Topic 1\n2. Topic 2\n3. Topic 3\n\n"
    "## Discussion\n\n### Topic 1\n\nNotes...\n\n### Topic 2\n\nNotes...\n\n## Action Items\n\n"
    "- [ ] Action item 1 - @owner\n- [ ] Action item 2 - @owner\n- [ ] Action item 3 - @owner\n\n"
    "## Next Meeting\n\n**Date:** TBD\n**Topics:**";

// The blank line above each "---" keeps it a horizontal rule: directly under a line of text,
// Markdown would read that text as a level-2 heading.
const char *const blogPostBody =
    "# Blog Post Title\n\n*Published: %1*\n\n**TL;DR:** Brief summary of the post.\n\n---\n\n## Introduction\n\n"
    "Opening paragraph that hooks the reader...\n\n## Main Content\n\n### Section 1\n\nContent...\n\n"
    "### Section 2\n\nContent...\n\n## Conclusion\n\nWrap up your main points...\n\n---\n\n"
    "*Thanks for reading! Follow me for more content.*";

// The status circles lie outside Latin-1, which is why content() decodes bodies as UTF-8 while the
// names get by with fromLatin1.
const char *const projectPlanBody =
    "# Project Plan: [Project Name]\n\n## Overview\n\n**Project Goal:**\n**Start Date:** %1\n"
    "**Target Completion:**\n**Project Lead:**\n\n## Objectives\n\n1. Objective 1\n2. Objective 2\n3. Objective 3\n\n"
    "## Milestones\n\n| Milestone | Description | Due Date | Status |\n"
    "|-----------|-------------|----------|--------|\n"
    "| M1 | Description | Date | \U0001F534 Not Started |\n"
    "| M2 | Description | Date | \U0001F534 Not Started |\n"
    "| M3 | Description | Date | \U0001F534 Not Started |\n\n"
    "## Tasks\n\n### Phase 1: Planning\n\n- [ ] Task 1\n- [ ] Task 2\n\n### Phase 2: Development\n\n"
    "- [ ] Task 1\n- [ ] Task 2\n\n### Phase 3: Testing\n\n- [ ] Task 1\n- [ ] Task 2\n\n"
    "## Resources\n\n- Resource 1\n- Resource 2\n\n## Risks\n\n| Risk | Impact | Mitigation |\n"
    "|------|--------|------------|\n| Risk 1 | High | Mitigation strategy |";

// The date goes to the 1.0.0 heading only; the unreleased section has none.
const char *const changelogBody =
    "# Changelog\n\nAll notable changes to this project will be documented in this file.\n\n"
    "The format is based on [Keep a Changelog](https://keepachangelog.com/en/1.1.0/),\n"
    "and this project adheres to [Semantic Versioning](https://semver.org/spec/v2.0.0.html).\n\n"
    "## [Unreleased]\n\n### Added\n- New feature 1\n\n### Changed\n- Change 1\n\n### Fixed\n- Bug fix 1\n\n"
    "## [1.0.0] - %1\n\n### Added\n- Initial release\n- Feature 1\n- Feature 2\n\n---\n\n"
    "[Unreleased]: https://github.com/user/repo/compare/v1.0.0...HEAD\n"
    "[1.0.0]: https://github.com/user/repo/releases/tag/v1.0.0";

// The "---" block has to begin at the very first character, since front matter counts only at the
// start of a text.
const char *const vaultNoteBody =
    "---\ntags: [topic, status/draft]\ncreated: %1\n---\n\n# Note Title\n\n## Summary\n\n"
    "Brief description of this note.\n\n## Details\n\nMain content goes here. Link to related notes with "
    "[[Related Note]] or reference a specific section with [[Note#Section]].\n\n## Links\n\n"
    "- Related: [[]]\n- Source: [[]]\n- See also: [[]]\n\n> [!note] Context\n"
    "> Add any important context or background here.\n\n## Tags\n\n#topic #research";

// "%1" stands here three times, in the front matter, the heading and the date line, and all three
// get the same stamp.
const char *const vaultMeetingBody =
    "---\ntags: [meeting, status/active]\ndate: %1\n---\n\n# Meeting Notes %1\n\n**Date:** %1\n"
    "**Attendees:** [[Person 1]], [[Person 2]]\n**Project:** [[Project Name]]\n\n## Agenda\n\n"
    "1. Review [[Previous Meeting Notes]]\n2. Topic 1\n3. Topic 2\n\n## Discussion\n\n### Topic 1\n\n"
    "Notes from discussion...\n\n> [!info] Decision\n> Key decision made during this topic.\n\n### Topic 2\n\n"
    "Notes...\n\n## Action Items\n\n- [ ] Action item 1 \u2014 [[Person 1]] #action\n"
    "- [ ] Action item 2 \u2014 [[Person 2]] #action\n- [ ] Follow up on [[Related Topic]] #followup\n\n"
    "## Next Steps\n\n- Next meeting: TBD\n- Review: [[Project Name#Milestones]]\n\n> [!warning] Blockers\n"
    "> List any blockers or risks identified.\n\n#meeting #team";

const char *const vaultDailyBody =
    "---\ntags: [daily, journal]\ndate: %1\n---\n\n# %1\n\n## Focus\n\nWhat's the main priority today?\n\n"
    "- [ ] Priority 1\n- [ ] Priority 2\n- [ ] Priority 3\n\n## Notes\n\nThoughts, ideas, observations...\n\n"
    "## Links Created\n\n- [[]]\n\n## End of Day\n\n> [!summary] Recap\n> What got done? What carries over?\n\n"
    "### Completed\n- [x]\n\n### Carry Over\n- [ ]\n\n#daily #journal";

const char *bodyOf(DocumentTemplate documentTemplate)
{
    // With no default case, compilers can warn when an enumerator has no body here.
    switch (documentTemplate) {
    case T::readme:
        return readmeBody;
    case T::meetingNotes:
        return meetingNotesBody;
    case T::blogPost:
        return blogPostBody;
    case T::projectPlan:
        return projectPlanBody;
    case T::changelog:
        return changelogBody;
    case T::vaultNote:
        return vaultNoteBody;
    case T::vaultMeeting:
        return vaultMeetingBody;
    case T::vaultDaily:
        return vaultDailyBody;
    }
    // Reached only by a value that is no enumerator.
    return "";
}

} // namespace

namespace DocumentTemplates {

const QList<DocumentTemplate> &allCases()
{
    // Built from the table on the first call and kept until the program ends, so the returned
    // reference stays valid and the order is that of the rows.
    static const QList<DocumentTemplate> cases = [] {
        QList<DocumentTemplate> list;
        for (const TemplateRow &row : templateRows)
            list.append(row.documentTemplate);
        return list;
    }();
    return cases;
}

QString toRaw(DocumentTemplate documentTemplate)
{
    return QString::fromLatin1(rowOf(documentTemplate).raw);
}

// The comparison is exact and case-sensitive: "blogPost" is found, "blogpost" gives none. Whatever
// toRaw returns for a template leads back to that template.
std::optional<DocumentTemplate> fromRaw(const QString &raw)
{
    for (const TemplateRow &row : templateRows) {
        if (raw == QLatin1String(row.raw))
            return row.documentTemplate;
    }
    return std::nullopt;
}

QString displayName(DocumentTemplate documentTemplate)
{
    return QString::fromLatin1(rowOf(documentTemplate).displayName);
}

QString symbolName(DocumentTemplate documentTemplate)
{
    return QString::fromLatin1(rowOf(documentTemplate).symbolName);
}

QString dateStamp(const QDate &date)
{
    // Qt's long form names the weekday; the templates want the plain long date.
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    // Made anew on each call, so a default locale changed while the program runs takes effect;
    // only the pattern is kept between calls.
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    // The weekday is cut from the format, not from the finished text, where its name would depend
    // on the language. "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy"; the single "d" of the day
    // stays, as the pattern needs four. Trimming then drops a space left at the end where the
    // weekday came last.
    format.remove(weekday);
    return locale.toString(date, format.trimmed());
}

QString content(DocumentTemplate documentTemplate, const QDate &today)
{
    // replace() fills every "%1" and leaves a body without one alone, where QString::arg() would
    // log a warning for the missing place marker.
    return QString::fromUtf8(bodyOf(documentTemplate)).replace(QStringLiteral("%1"), dateStamp(today));
}

} // namespace DocumentTemplates
