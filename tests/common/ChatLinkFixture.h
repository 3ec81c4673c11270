#pragma once

#include "ai/panel/ChatMarkdownView.h"
#include "vault/VaultManager.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

// The shared vault opened on a fixture folder holding notes/plan.md; closed
// again at the end.
struct PlanVault
{
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("Vault"));
    VaultManager &vault = VaultManager::shared();

    PlanVault()
    {
        EXPECT_TRUE(QDir().mkpath(root + QStringLiteral("/notes")));
        QFile note(root + QStringLiteral("/notes/plan.md"));
        EXPECT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("# Plan\n");
        note.close();
        vault.openVault(QUrl::fromLocalFile(root));
        EXPECT_TRUE(waitUntil([&] { return vault.vaultFiles().size() == 1; }, 20000));
    }
    ~PlanVault() { vault.closeVault(); }

    QString planPath() const { return QDir(root).filePath(QStringLiteral("notes/plan.md")); }
};

// The middle of the first character of `word` in an answer's view.
inline QPoint pointOf(ChatMarkdownView &view, const QString &word)
{
    const qsizetype at = view.document()->toPlainText().indexOf(word);
    EXPECT_GE(at, 0) << word.toStdString();
    QTextCursor cursor(view.document());
    cursor.setPosition(int(at) + 1);
    return view.cursorRect(cursor).center() - QPoint(2, 0);
}
