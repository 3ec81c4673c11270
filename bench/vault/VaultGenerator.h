#pragma once

#include <QString>
#include <QStringList>

// A seeded generator of large vaults for benchmarks: the same spec and seed
// always give the same folders, notes, links and tags, so figures from
// different benchmarks and runs compare.
struct GeneratedVaultSpec
{
    int notes = 10000;
    qint64 totalBytes = 50'000'000; // note text in all, spread evenly
    int topFolders = 20;            // each with subfolders two levels deep
    int subfoldersPerFolder = 5;
    int linksPerNote = 6;           // wikilinks, some with a heading or alias, some embeds
    int tagsPerNote = 3;            // inline and front-matter tags
    int topics = 40;                // notes of one topic share vocabulary, tags and links
    quint32 seed = 47;
    // Modification times are put this far back, as for a vault untouched since
    // the last session (a scan trusts what it read of such notes).
    int ageSeconds = 3600;
};

struct GeneratedVault
{
    QString root;
    QStringList notePaths; // below root, in creation order
    QStringList noteNames; // without ".md", same order
    QStringList tags;      // every tag used
    qint64 bytes = 0;      // note text written
};

// Writes the vault into `root` (created when missing).
GeneratedVault generateVault(const QString &root, const GeneratedVaultSpec &spec = {});

// Rewrites the note at `relativePath` with other text of about the same size
// and a fresh modification time; `variant` picks the text.
bool rewriteNote(const GeneratedVault &vault, const QString &relativePath, int variant);
