#pragma once

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// The eight built-in document templates, in the order menus list them.
enum class DocumentTemplate {
    readme,
    meetingNotes,
    blogPost,
    projectPlan,
    changelog,
    vaultNote,
    vaultMeeting,
    vaultDaily,
};

Q_DECLARE_METATYPE(DocumentTemplate)

namespace DocumentTemplates {

const QList<DocumentTemplate> &allCases();

QString toRaw(DocumentTemplate documentTemplate);
std::optional<DocumentTemplate> fromRaw(const QString &raw);

QString displayName(DocumentTemplate documentTemplate);
// Symbol name of the image menus and the palette show beside the name.
QString symbolName(DocumentTemplate documentTemplate);

// The template's Markdown body; dated templates carry the given day in the
// user's long date form (e.g. "March 5, 2025").
QString content(DocumentTemplate documentTemplate, const QDate &today = QDate::currentDate());

// The long date form of the current locale without the weekday.
QString dateStamp(const QDate &date);

} // namespace DocumentTemplates
