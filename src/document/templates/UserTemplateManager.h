#pragma once

#include <QList>
#include <QString>

#include <optional>

// A template the user keeps as a Markdown file in the templates folder.
struct UserTemplate {
    QString id;      // file name without extension
    QString name;    // first level-1 heading, else the id
    QString path;    // the file
    QString content; // the whole file text

    bool operator==(const UserTemplate &other) const = default;
};

// Owns the user's templates folder: the folder's ".md" files are the list.
class UserTemplateManager
{
public:
    // The process's manager over <generic data>/tallowPress/Templates.
    static UserTemplateManager &shared();

    explicit UserTemplateManager(QString templatesDir);

    QString templatesDir() const { return m_templatesDir; }

    // The templates in the folder, read anew, sorted by name (case-insensitive).
    QList<UserTemplate> templates() const;

    // Writes content as a new template file named after the given name, else the
    // text's title, else "Untitled Template"; an existing file is never replaced
    // (" 2", " 3" … are appended). The sanitised base name, or none when the
    // file could not be written.
    std::optional<QString> saveTemplate(const QString &content, const std::optional<QString> &name = {}) const;

    struct SaveResult
    {
        // The sanitised base name, or none when nothing was written.
        std::optional<QString> name;
        // The system error of a failed write, else 0.
        int errorNumber = 0;
        // The file name written or tried last.
        QString fileName;
    };
    // saveTemplate with the cause of a failure.
    SaveResult writeTemplate(const QString &content, const std::optional<QString> &name = {}) const;

    // Creates the folder when missing; a failure shows up when saving.
    void ensureTemplatesDirectory() const;

    // The title of a text: the first "# " heading among its first 10 lines.
    static std::optional<QString> titleOfText(const QString &text);

    // A base name that is safe as one file name inside the folder: "/", "\" and
    // ":" become "-", control characters go, leading dots go, at most
    // maxNameBytes of UTF-8; "Untitled Template" when nothing is left.
    static QString sanitizedName(const QString &name);

    static constexpr int maxNameBytes = 200;

private:
    QString m_templatesDir;
};
