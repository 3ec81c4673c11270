/*
 * Schedules flash-card reviews and keeps the progress in a JSON file beside the document.
 * Construction loads the file into two maps: records that decode become states, the rest are held
 * as raw JSON so that saving can write them back. A rating goes through review(), which computes
 * the next state, stores it under the card's id and saves at once, replacing the whole file. A
 * file that held no JSON object is renamed out of the way before anything replaces it. Ordering
 * and due counts read the same states; a card without one counts as due.
 */
#include "presentation/SpacedRepetitionManager.h"

#include "platform/AtomicFileWrite.h"
#include "platform/Graphemes.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>

#include <fcntl.h>
#include <stdio.h>

namespace {

// Review dates are stored as seconds since 2001-01-01 00:00 UTC.
const QDateTime &referenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return reference;
}

double toReferenceSeconds(const QDateTime &date)
{
    return double(referenceDate().msecsTo(date)) / 1000.0;
}

// Rounds to the nearest millisecond, since a fraction that is not exact in a double could
// otherwise be cut to the millisecond before.
QDateTime fromReferenceSeconds(double seconds)
{
    // Kept in UTC: comparing and writing ten thousand dates then needs no
    // time-zone look-ups.
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

// A stored number the store could have written itself: anything else (a
// hand edit, another program) would overflow the arithmetic on it.
bool isNumberIn(const QJsonValue &value, double lowest, double highest)
{
    return value.isDouble() && value.toDouble() >= lowest && value.toDouble() <= highest;
}

bool isWholeNumberIn(const QJsonValue &value, double lowest, double highest)
{
    return isNumberIn(value, lowest, highest) && std::trunc(value.toDouble()) == value.toDouble();
}

// Ease factors start at 2.5, never fall below 1.3 and rise by 0.15 a rating.
constexpr double lowestEase = 1.3;
constexpr double highestEase = 1e6;
// Far beyond any count of ratings, and exact in a double.
constexpr double mostRepetitions = 9007199254740992.0; // 2^53
// Review dates within some three thousand years of 2001.
constexpr double farthestSeconds = 1e11;

// Card ids are lower-case hexadecimal; any other key read from the file is
// written back as a JSON string.
bool isCardIdForm(const QString &key)
{
    return std::all_of(key.cbegin(), key.cend(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

QByteArray jsonString(const QString &text)
{
    // Qt's writer takes a document, not a bare string, so the text goes in as an array of one and
    // the outer brackets are cut off, leaving the quoted, escaped string.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Turns a computed interval into whole days, dropping the fraction: 7.2 becomes 7. The limit is
// tested while the value is still a double, because converting a number beyond the range of qint64
// is undefined.
qint64 cappedInterval(double days)
{
    if (!std::isfinite(days) || days >= double(SpacedRepetitionManager::longestInterval))
        return SpacedRepetitionManager::longestInterval;
    return qint64(std::trunc(days));
}

} // namespace

QJsonObject CardReviewState::toJson() const
{
    QJsonObject object{
        {QStringLiteral("easeFactor"), easeFactor},
        {QStringLiteral("interval"), interval},
        {QStringLiteral("repetitions"), repetitions},
        {QStringLiteral("nextReviewDate"), toReferenceSeconds(nextReviewDate)},
    };
    if (lastReviewDate)
        object.insert(QStringLiteral("lastReviewDate"), toReferenceSeconds(*lastReviewDate));
    return object;
}

// Ranges are checked before the casts to qint64, so a huge or fractional count rejects the record
// instead of being bent into shape. One bad member rejects the whole record, which load() then
// keeps raw. lastReviewDate may be absent or null, but any other value must be a number in range.
std::optional<CardReviewState> CardReviewState::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue ease = object.value(QStringLiteral("easeFactor"));
    const QJsonValue interval = object.value(QStringLiteral("interval"));
    const QJsonValue repetitions = object.value(QStringLiteral("repetitions"));
    const QJsonValue next = object.value(QStringLiteral("nextReviewDate"));
    const QJsonValue last = object.value(QStringLiteral("lastReviewDate"));
    if (!isNumberIn(ease, lowestEase, highestEase)
        || !isWholeNumberIn(interval, 0, double(SpacedRepetitionManager::longestInterval))
        || !isWholeNumberIn(repetitions, 0, mostRepetitions) || !isNumberIn(next, -farthestSeconds, farthestSeconds))
        return std::nullopt;
    if (!last.isUndefined() && !last.isNull() && !isNumberIn(last, -farthestSeconds, farthestSeconds))
        return std::nullopt;
    CardReviewState state;
    state.easeFactor = ease.toDouble();
    state.interval = qint64(interval.toDouble());
    state.repetitions = qint64(repetitions.toDouble());
    state.nextReviewDate = fromReferenceSeconds(next.toDouble());
    if (last.isDouble())
        state.lastReviewDate = fromReferenceSeconds(last.toDouble());
    return state;
}

SpacedRepetitionManager::SpacedRepetitionManager(const QString &documentPath, Clock now)
    : m_filePath(documentPath.isEmpty() ? QString() : reviewFilePath(documentPath))
    , m_now(now ? std::move(now) : [] { return QDateTime::currentDateTime(); })
{
    load();
}

QString SpacedRepetitionManager::reviewFilePath(const QString &documentPath)
{
    const QFileInfo document(documentPath);
    return document.absolutePath() + QStringLiteral("/.") + document.completeBaseName()
           + QStringLiteral(".flashcards.json");
}

// Unsigned arithmetic wraps at 64 bits, so long questions stay well defined, and the step through
// quint8 keeps bytes from 0x80 up positive where char is signed. "ab" gives 97 × 31 + 98 = 3105,
// so "c21". Questions alike in their first 200 characters share one id and one progress record.
// Changing any step would cut cards off from the records already on disk.
QString SpacedRepetitionManager::cardId(const FlashCard &card)
{
    const QByteArray bytes = Graphemes::prefix(card.question, 200).toUtf8();
    quint64 h = 0;
    for (const char byte : bytes)
        h = h * 31 + quint64(quint8(byte));
    return QString::number(h, 16);
}

void SpacedRepetitionManager::load()
{
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Text that is no JSON object leaves the states empty and marks the file, so that the next
    // save moves it aside instead of overwriting it.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        m_setAsideBeforeSaving = true;
        return;
    }
    const QJsonObject records = document.object();
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (const auto state = CardReviewState::fromJson(it.value()))
            m_states.insert(it.key(), *state);
        else
            m_unreadable.insert(it.key(), it.value());
    }
}

QByteArray SpacedRepetitionManager::encodeRecords() const
{
    // Written by hand: a QJsonObject of ten thousand cards costs a rating far
    // more than the file itself. Card ids are hexadecimal and need no
    // escaping; other keys and records kept as they were go through the JSON
    // writer.
    QByteArray out;
    out.reserve(m_states.size() * 112 + 2);
    out += '{';
    // With 17 significant digits a double reads back as the same value.
    const auto number = [](double value) { return QByteArray::number(value, 'g', 17); };
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it) {
        // Anything beyond the opening brace means a member is already there, so a comma is due;
        // the second loop relies on the same test.
        if (out.size() > 1)
            out += ',';
        const CardReviewState &state = it.value();
        out += (isCardIdForm(it.key()) ? '"' + it.key().toLatin1() + '"' : jsonString(it.key()))
               + ":{\"easeFactor\":" + number(state.easeFactor)
               + ",\"interval\":" + QByteArray::number(state.interval)
               + ",\"repetitions\":" + QByteArray::number(state.repetitions)
               + ",\"nextReviewDate\":" + number(toReferenceSeconds(state.nextReviewDate));
        if (state.lastReviewDate)
            out += ",\"lastReviewDate\":" + number(toReferenceSeconds(*state.lastReviewDate));
        out += '}';
    }
    for (auto it = m_unreadable.constBegin(); it != m_unreadable.constEnd(); ++it) {
        // A card rated since loading has a fresh state under this key; writing the raw record too
        // would put the key in the object twice.
        if (m_states.contains(it.key()))
            continue;
        const QByteArray member = QJsonDocument(QJsonObject{{it.key(), it.value()}}).toJson(QJsonDocument::Compact);
        if (out.size() > 1)
            out += ',';
        out += member.mid(1, member.size() - 2);
    }
    out += '}';
    return out;
}

int SpacedRepetitionManager::setAsideUnreadableFile()
{
    // Never write over or delete a file we could not read: it may be the user's.
    QString aside = m_filePath + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_filePath + QStringLiteral(".unreadable.") + QString::number(n);
    const QByteArray from = QFile::encodeName(m_filePath);
    const QByteArray to = QFile::encodeName(aside);
    int renamed = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    // File systems without the no-replace flag: the name was free a moment ago.
    if (renamed != 0 && (errno == EINVAL || errno == ENOSYS))
        renamed = ::rename(from.constData(), to.constData());
    // A source that has vanished leaves nothing to protect, so ENOENT counts as done. On other
    // errors the flag stays set: save() then skips writing, and the next save tries the rename
    // again.
    if (renamed != 0 && errno != ENOENT)
        return errno;
    m_setAsideBeforeSaving = false;
    return 0;
}

void SpacedRepetitionManager::save()
{
    if (m_filePath.isEmpty())
        return;
    int error = m_setAsideBeforeSaving ? setAsideUnreadableFile() : 0;
    if (error == 0) {
        // What a save killed half-way left beside the user's document; once,
        // as the folder may be a large vault.
        if (!std::exchange(m_leftoversRemoved, true))
            AtomicFileWrite::removeLeftovers(m_filePath);
        error = AtomicFileWrite::write(m_filePath, encodeRecords());
    }
    m_saveFailure = error == 0 ? QString() : AtomicFileWrite::failureText(error, QFileInfo(m_filePath).fileName());
}

CardReviewState SpacedRepetitionManager::review(const QString &cardId, ReviewRating rating)
{
    CardReviewState state = m_states.value(cardId, CardReviewState{2.5, 0, 0, m_now(), std::nullopt});
    const QDateTime now = m_now();
    const double ease = state.easeFactor;
    switch (rating) {
    // The count restarts, so a good rating after this gives 1 day again rather than a product.
    // Ease drops from 2.5 to 2.3, with 1.3 as the floor.
    case ReviewRating::again:
        state.repetitions = 0;
        state.interval = 1;
        state.easeFactor = std::max(1.3, ease - 0.2);
        break;
    case ReviewRating::hard:
        state.repetitions += 1;
        // An interval of 0 is lifted to 1 before the product; 6 days become 7.2, cut to 7.
        state.interval = std::max<qint64>(1, cappedInterval(double(std::max<qint64>(state.interval, 1)) * 1.2));
        state.easeFactor = std::max(1.3, ease - 0.15);
        break;
    case ReviewRating::good:
        state.repetitions += 1;
        // The count is already raised here, so 1 means the first success. With ease 2.5, good
        // ratings in a row give 1, 6, then 2.5 × 6 = 15 days.
        state.interval = state.repetitions == 1   ? 1
                         : state.repetitions == 2 ? 6
                                                  : cappedInterval(ease * double(state.interval));
        break;
    case ReviewRating::easy:
        state.repetitions += 1;
        // Uses the ease from before this rating: three easy ratings of a new card give 4, 10, then
        // 2.8 × 10 × 1.3 = 36.4, cut to 36 days.
        state.interval = state.repetitions == 1   ? 4
                         : state.repetitions == 2 ? 10
                                                  : cappedInterval(ease * double(state.interval) * 1.3);
        state.easeFactor = ease + 0.15;
        break;
    }
    state.lastReviewDate = now.toUTC();
    // Calendar days in local time: the time of day stays across a DST change.
    const QDateTime next = now.toLocalTime().addDays(state.interval);
    state.nextReviewDate = (next.isValid() ? next : now).toUTC();
    m_states.insert(cardId, state);
    save();
    return state;
}

// A new card counts as due, so when just one of the two has a state past the first test, both are
// due and the new one goes first. Two new cards compare equal, as a sort needs a strict order; a
// stable sort then leaves them as they were. At the last line both iterators point at real
// entries.
bool SpacedRepetitionManager::isOrderedBefore(const FlashCard &a, const FlashCard &b, const QDateTime &now) const
{
    const auto stateA = m_states.constFind(cardId(a));
    const auto stateB = m_states.constFind(cardId(b));
    const bool hasA = stateA != m_states.cend();
    const bool hasB = stateB != m_states.cend();
    const bool dueA = !hasA || stateA->nextReviewDate <= now;
    const bool dueB = !hasB || stateB->nextReviewDate <= now;
    if (dueA != dueB)
        return dueA;
    if (hasA != hasB)
        return !hasA;
    if (!hasA)
        return false;
    return stateA->nextReviewDate < stateB->nextReviewDate;
}

int SpacedRepetitionManager::dueCount(const QList<FlashCard> &cards) const
{
    const QDateTime now = m_now();
    int due = 0;
    for (const FlashCard &card : cards) {
        const auto state = m_states.constFind(cardId(card));
        if (state == m_states.cend() || state->nextReviewDate <= now)
            ++due;
    }
    return due;
}

void SpacedRepetitionManager::resetProgress()
{
    m_states.clear();
    // The raw records must go too, or the next save would write them back. Below, a file marked as
    // holding no JSON object is renamed rather than deleted.
    m_unreadable = {};
    if (m_filePath.isEmpty())
        return;
    if (m_setAsideBeforeSaving)
        (void)setAsideUnreadableFile();
    else
        QFile::remove(m_filePath);
}
