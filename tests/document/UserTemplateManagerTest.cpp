#include "document/templates/UserTemplateManager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(UserTemplateManager, SanitisedNames)
{
    struct Case {
        QString name;
        QString expected;
    };
    const QString longName(300, QChar(0x00E9)); // two UTF-8 bytes each
    const Case cases[] = {
        {QStringLiteral("Q1/Q2: Plan"), QStringLiteral("Q1-Q2- Plan")},
        {QStringLiteral("a\\b"), QStringLiteral("a-b")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("-..-etc-passwd")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QStringLiteral(".."), QStringLiteral("Untitled Template")},
        {QStringLiteral(""), QStringLiteral("Untitled Template")},
        {QStringLiteral("tab\there\nnul") + QChar(0) + QStringLiteral("x\x7f"), QStringLiteral("tabherenulx")},
        {QStringLiteral("Café 😀"), QStringLiteral("Café 😀")},
        {longName, QString(100, QChar(0x00E9))},
    };
    for (const Case &row : cases)
        EXPECT_EQ(UserTemplateManager::sanitizedName(row.name), row.expected) << row.name.toStdString();
    EXPECT_LE(UserTemplateManager::sanitizedName(QString(300, QLatin1Char('x'))).toUtf8().size(),
              UserTemplateManager::maxNameBytes);
    // An emoji at the cut stays whole.
    const QString cut = UserTemplateManager::sanitizedName(QString(199, QLatin1Char('x')) + QStringLiteral("😀"));
    EXPECT_EQ(cut, QString(199, QLatin1Char('x')));
}

TEST(UserTemplateManager, TitleOfText)
{
    struct Case {
        const char *text;
        std::optional<QString> title;
    };
    const Case cases[] = {
        {"# Weekly Review\nbody", QStringLiteral("Weekly Review")},
        {"intro\n  \t#   Spaced  \n", QStringLiteral("Spaced")},
        {"## Second level\n", std::nullopt},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n# Eleven", std::nullopt},
        {"#NoSpace", std::nullopt},
    };
    for (const Case &row : cases)
        EXPECT_EQ(UserTemplateManager::titleOfText(QString::fromUtf8(row.text)), row.title) << row.text;
}

TEST(UserTemplateManager, SavingNumbersCollisionsAndStaysInTheFolder)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("tallowPress/Templates"));
    const UserTemplateManager manager(folder);

    const QString text = QStringLiteral("# Weekly Review\n\n- item");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(manager.saveTemplate(text), QStringLiteral("Weekly Review"));
    for (const char *file : {"Weekly Review.md", "Weekly Review 2.md", "Weekly Review 3.md"})
        EXPECT_EQ(readFile(folder + QLatin1Char('/') + QLatin1String(file)), text) << file;

    EXPECT_EQ(manager.saveTemplate(QStringLiteral("no heading")), QStringLiteral("Untitled Template"));
    EXPECT_EQ(manager.saveTemplate(QStringLiteral("no heading")), QStringLiteral("Untitled Template"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Untitled Template 2.md")));

    EXPECT_EQ(manager.saveTemplate(QStringLiteral("# ../../escape\n")), QStringLiteral("-..-escape"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/-..-escape.md")));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files).size(), 0);

    EXPECT_EQ(manager.saveTemplate(QStringLiteral("# Heading"), QStringLiteral("Given")), QStringLiteral("Given"));
}

TEST(UserTemplateManager, FailedWriteIsReportedAsFailure)
{
    QTemporaryDir root;
    // A file where the folder should be: nothing can be written below it.
    const QString blocked = root.filePath(QStringLiteral("blocked"));
    writeFile(blocked, "x");
    const UserTemplateManager manager(blocked + QStringLiteral("/Templates"));
    EXPECT_EQ(manager.saveTemplate(QStringLiteral("# Title")), std::nullopt);
}

TEST(UserTemplateManager, ListsMarkdownFilesSortedByName)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Templates"));
    const UserTemplateManager manager(folder);
    manager.ensureTemplatesDirectory();
    writeFile(folder + QStringLiteral("/Ideas.md"), "# Brainstorm\nideas");
    writeFile(folder + QStringLiteral("/notes.md"), "plain notes");
    writeFile(folder + QStringLiteral("/apple.md"), "# apple");
    writeFile(folder + QStringLiteral("/skip.txt"), "# Text");
    writeFile(folder + QStringLiteral("/upper.MD"), "# Upper");
    writeFile(folder + QStringLiteral("/.hidden.md"), "# Hidden");
    writeFile(folder + QStringLiteral("/broken.md"), "\xff\xfe\xfa");

    const QList<UserTemplate> templates = manager.templates();
    QStringList names;
    for (const UserTemplate &entry : templates)
        names.append(entry.name + QLatin1Char('/') + entry.id);
    EXPECT_EQ(names, (QStringList{QStringLiteral("apple/apple"), QStringLiteral("Brainstorm/Ideas"),
                                  QStringLiteral("notes/notes")}));
    EXPECT_EQ(templates.at(1).content, QStringLiteral("# Brainstorm\nideas"));
}

TEST(UserTemplateManager, ListingRecreatesAMissingFolder)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("gone/Templates"));
    EXPECT_TRUE(UserTemplateManager(folder).templates().isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}
