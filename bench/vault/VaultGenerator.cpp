/*
 * Writes a folder tree of Markdown notes with front matter, links and tags, and later edits single
 * notes in it. The notes are planned first, with topic, name and folder, because a note's text may
 * link to notes that are written after it. The texts are then made and written one at a time, and
 * the returned vault lists the notes whose write succeeded. The random choices come from
 * generators seeded from the spec, so one spec gives the same names, folders and texts each time.
 * Editing reads the note back from disk, so it needs a vault generated before.
 */
#include "VaultGenerator.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {

const char *const commonWords[] = {
    "the", "a", "of", "and", "to", "in", "is", "that", "for", "it", "with", "as", "was", "on", "be", "at", "by",
    "this", "had", "not", "are", "but", "from", "or", "have", "an", "they", "which", "one", "you", "were", "all",
    "we", "when", "your", "can", "said", "there", "use", "each", "how", "their", "if", "will", "up", "other",
    "about", "out", "many", "then", "them", "these", "so", "some", "would", "make", "like", "into", "time",
    "has", "look", "more", "write", "go", "see", "number", "no", "way", "could", "people", "than", "first",
    "water", "been", "call", "who", "its", "now", "find", "long", "down", "day", "did", "get", "come", "made",
    "may", "part", "over", "new", "sound", "take", "only", "little", "work", "know", "place", "year", "live"};

const char *const topicRoots[] = {
    "garden", "orbit", "ledger", "violin", "harbor", "compiler", "glacier", "recipe", "lantern", "protein",
    "canyon", "sonnet", "circuit", "meadow", "archive", "pottery", "tide", "cipher", "forest", "engine",
    "pigment", "ballad", "summit", "ferment", "quartz", "atlas", "prism", "mosaic", "voyage", "thunder",
    "island", "harvest", "signal", "marble", "ember", "falcon", "riddle", "saddle", "copper", "willow"};

const char *const suffixes[] = {"", "s", "ing", "ed", "er", "ist", "ology", "craft", "work", "scape"};

// Ten indexes share a root and differ by suffix, then the next root follows: topic 3, index 27
// takes root 5 and suffix 7, "compilercraft". With indexes below 30 a topic spans three roots, so
// neighbouring topics share words.
QString topicWord(int topic, int index)
{
    const int roots = int(std::size(topicRoots));
    return QString::fromLatin1(topicRoots[(topic + index / 10) % roots]) + QLatin1String(suffixes[index % 10]);
}

QString folderOf(const GeneratedVaultSpec &spec, QRandomGenerator &random, int topic)
{
    // Topics with the same remainder share a top folder; topFolders must be above zero.
    const int top = topic % spec.topFolders;
    const int sub = int(random.bounded(spec.subfoldersPerFolder + 1)); // 0: directly in the top folder
    QString folder = QStringLiteral("Area %1").arg(top, 2, 10, QLatin1Char('0'));
    if (sub > 0) {
        folder += QStringLiteral("/Topic %1").arg(sub);
        // Only notes already in a subfolder can go one level deeper, about one in three of them.
        if (random.bounded(3) == 0)
            folder += QStringLiteral("/Archive");
    }
    return folder;
}

struct NotePlan
{
    QString name;
    QString folder;
    int topic = 0;
};

// The text ends with the paragraph that reaches targetBytes, so it usually runs somewhat over. The
// seed is the note's own, so its text does not depend on how much randomness other notes used.
QByteArray noteText(const GeneratedVaultSpec &spec, const QList<NotePlan> &plans, int index, int targetBytes,
                    quint32 seed)
{
    QRandomGenerator random(seed);
    const NotePlan &note = plans.at(index);
    QString text;
    text.reserve(targetBytes + 512);
    QStringList frontTags;
    if (random.bounded(2) == 0) {
        // With tagsPerNote 5 this draws 3 tags; the same tag may be drawn twice.
        for (int t = 0; t < spec.tagsPerNote / 2 + 1; ++t)
            frontTags << topicWord(note.topic, int(random.bounded(20))).toLower();
        text += QStringLiteral("---\ntitle: %1\ntags: [%2]\n---\n\n").arg(note.name, frontTags.join(QLatin1String(", ")));
    }
    text += QStringLiteral("# %1\n\n").arg(note.name);

    // Links mostly go to notes of the same topic, some anywhere.
    QStringList links;
    for (int l = 0; l < spec.linksPerNote; ++l) {
        int target = int(random.bounded(plans.size()));
        // Three links in four look for the note's own topic, with at most eight new draws; after
        // that the last target stays, whatever its topic. A note may also link to itself.
        if (random.bounded(4) != 0) {
            for (int tries = 0; tries < 8 && plans.at(target).topic != note.topic; ++tries)
                target = int(random.bounded(plans.size()));
        }
        const QString name = plans.at(target).name;
        // Four link forms come up one time in six each, the plain form in the remaining two.
        switch (random.bounded(6)) {
        case 0:
            links << QStringLiteral("[[%1#Details]]").arg(name);
            break;
        case 1:
            links << QStringLiteral("[[%1|see here]]").arg(name);
            break;
        case 2:
            links << QStringLiteral("![[%1]]").arg(name);
            break;
        case 3:
            links << QStringLiteral("[[%1/%2]]").arg(plans.at(target).folder, name);
            break;
        default:
            links << QStringLiteral("[[%1]]").arg(name);
        }
    }
    QStringList inlineTags;
    for (int t = 0; t < spec.tagsPerNote; ++t)
        inlineTags << QLatin1Char('#') + topicWord(note.topic, int(random.bounded(30))).toLower();

    // Paragraph n carries link n and tag n. After the loop this is the number of paragraphs
    // written, so the loops at the end start at the first link and tag not yet used.
    int paragraph = 0;
    while (text.size() < targetBytes) {
        if (paragraph % 4 == 1)
            text += QStringLiteral("## Section %1\n\n").arg(paragraph);
        QString sentence;
        const int words = 60 + int(random.bounded(60));
        for (int w = 0; w < words; ++w) {
            if (random.bounded(3) == 0)
                sentence += topicWord(note.topic, int(random.bounded(30)));
            else
                sentence += QLatin1String(commonWords[random.bounded(int(std::size(commonWords)))]);
            // A full stop follows every 14th word.
            sentence += (w % 14 == 13) ? QLatin1String(". ") : QLatin1String(" ");
        }
        if (!links.isEmpty() && paragraph < links.size())
            sentence += QStringLiteral(" Related: %1.").arg(links.at(paragraph));
        if (paragraph < inlineTags.size())
            sentence += QLatin1Char(' ') + inlineTags.at(paragraph);
        text += sentence + QLatin1String("\n\n");
        ++paragraph;
    }
    // Whatever did not fit goes at the end, so every note has all its links and tags.
    for (int l = paragraph; l < links.size(); ++l)
        text += links.at(l) + QLatin1Char('\n');
    for (int t = paragraph; t < inlineTags.size(); ++t)
        text += inlineTags.at(t) + QLatin1Char('\n');
    return text.toUtf8();
}

QList<NotePlan> planNotes(const GeneratedVaultSpec &spec)
{
    QRandomGenerator random(spec.seed);
    QList<NotePlan> plans;
    plans.reserve(spec.notes);
    for (int i = 0; i < spec.notes; ++i) {
        NotePlan plan;
        plan.topic = int(random.bounded(spec.topics));
        // The note's number makes the name unique even when two notes draw the same word, so a
        // link by name has one target.
        plan.name = QStringLiteral("%1 %2").arg(topicWord(plan.topic, int(random.bounded(30))), QString::number(i));
        plan.name[0] = plan.name.at(0).toUpper();
        // The draws for topic, name and folder come from one generator, so changing their order or
        // number changes every later note for the same seed.
        plan.folder = folderOf(spec, random, plan.topic);
        plans.append(plan);
    }
    return plans;
}

bool writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    // An invalid date means that no file time is set here.
    return !modified.isValid() || file.setFileTime(modified, QFileDevice::FileModificationTime);
}

} // namespace

GeneratedVault generateVault(const QString &root, const GeneratedVaultSpec &spec)
{
    GeneratedVault vault;
    vault.root = root;
    const QList<NotePlan> plans = planNotes(spec);
    // 50,000,000 bytes over 10,000 notes aim at 5,000 each; qMax keeps a spec without notes from
    // dividing by zero.
    const int perNote = int(spec.totalBytes / qMax(1, spec.notes));
    const QDateTime modified = QDateTime::currentDateTime().addSecs(-spec.ageSeconds);
    QSet<QString> tags;
    QDir dir(root);
    dir.mkpath(QStringLiteral("."));
    for (int i = 0; i < plans.size(); ++i) {
        const NotePlan &plan = plans.at(i);
        dir.mkpath(plan.folder);
        const QString relative = plan.folder + QLatin1Char('/') + plan.name + QLatin1String(".md");
        const QByteArray text = noteText(spec, plans, i, perNote, spec.seed * 7919u + quint32(i));
        // A note that fails is left out of paths, names and bytes alike, so notePaths and
        // noteNames stay in step by index. Other notes may still link to it.
        if (!writeFile(dir.filePath(relative), text, modified))
            continue;
        vault.notePaths << relative;
        vault.noteNames << plan.name;
        vault.bytes += text.size();
    }
    for (int topic = 0; topic < spec.topics; ++topic) {
        // These are all the words noteText can draw as tags, used or not; the 30 must cover its
        // bounds of 20 and 30. The set drops words that neighbouring topics share, and sorting
        // gives the list a fixed order.
        for (int w = 0; w < 30; ++w)
            tags.insert(topicWord(topic, w).toLower());
    }
    vault.tags = QStringList(tags.begin(), tags.end());
    vault.tags.sort();
    return vault;
}

// Adds one line to the note, so repeated calls make it grow. Variant 9 adds a link to "Edit Target
// 9" and the tag #edit2x: the link is new with each variant, while the tags repeat after seven.
// Returns false if the note cannot be read or written.
bool rewriteNote(const GeneratedVault &vault, const QString &relativePath, int variant)
{
    const QString path = QDir(vault.root).filePath(relativePath);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = file.readAll();
    file.close();
    text += "\nEdit " + QByteArray::number(variant) + " links [[Edit Target " + QByteArray::number(variant)
        + "]] #edit" + QByteArray::number(variant % 7) + "x\n";
    return writeFile(path, text, QDateTime());
}
