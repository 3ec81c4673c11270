#include "presentation/SpacedRepetitionManager.h"

#include "platform/Graphemes.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimeZone>

#include <cmath>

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

QDateTime fromReferenceSeconds(double seconds)
{
    // Kept in UTC: comparing and writing ten thousand dates then needs no
    // time-zone look-ups.
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

bool isWholeNumber(const QJsonValue &value)
{
    return value.isDouble() && std::isfinite(value.toDouble()) && std::trunc(value.toDouble()) == value.toDouble();
}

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
    if (!ease.isDouble() || !isWholeNumber(interval) || !isWholeNumber(repetitions) || !next.isDouble())
        return std::nullopt;
    if (!last.isUndefined() && !last.isNull() && !last.isDouble())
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
    // more than the file itself. Card ids are hexadecimal, so they need no
    // escaping; records kept as they were go through the JSON writer.
    QByteArray out;
    out.reserve(m_states.size() * 112 + 2);
    out += '{';
    const auto number = [](double value) { return QByteArray::number(value, 'g', 17); };
    for (auto it = m_states.cbegin(); it != m_states.cend(); ++it) {
        if (out.size() > 1)
            out += ',';
        const CardReviewState &state = it.value();
        out += '"' + it.key().toLatin1() + "\":{\"easeFactor\":" + number(state.easeFactor)
               + ",\"interval\":" + QByteArray::number(state.interval)
               + ",\"repetitions\":" + QByteArray::number(state.repetitions)
               + ",\"nextReviewDate\":" + number(toReferenceSeconds(state.nextReviewDate));
        if (state.lastReviewDate)
            out += ",\"lastReviewDate\":" + number(toReferenceSeconds(*state.lastReviewDate));
        out += '}';
    }
    for (auto it = m_unreadable.constBegin(); it != m_unreadable.constEnd(); ++it) {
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

bool SpacedRepetitionManager::setAsideUnreadableFile()
{
    // Never write over or delete a file we could not read: it may be the user's.
    QString aside = m_filePath + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_filePath + QStringLiteral(".unreadable.") + QString::number(n);
    if (!QFile::rename(m_filePath, aside) && QFileInfo::exists(m_filePath))
        return false;
    m_setAsideBeforeSaving = false;
    return true;
}

void SpacedRepetitionManager::save()
{
    if (m_filePath.isEmpty())
        return;
    if (m_setAsideBeforeSaving && !setAsideUnreadableFile())
        return;
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(encodeRecords());
    file.commit();
}

CardReviewState SpacedRepetitionManager::review(const QString &cardId, ReviewRating rating)
{
    CardReviewState state = m_states.value(cardId, CardReviewState{2.5, 0, 0, m_now(), std::nullopt});
    const QDateTime now = m_now();
    const double ease = state.easeFactor;
    switch (rating) {
    case ReviewRating::again:
        state.repetitions = 0;
        state.interval = 1;
        state.easeFactor = std::max(1.3, ease - 0.2);
        break;
    case ReviewRating::hard:
        state.repetitions += 1;
        state.interval = std::max<qint64>(1, cappedInterval(double(std::max<qint64>(state.interval, 1)) * 1.2));
        state.easeFactor = std::max(1.3, ease - 0.15);
        break;
    case ReviewRating::good:
        state.repetitions += 1;
        state.interval = state.repetitions == 1   ? 1
                         : state.repetitions == 2 ? 6
                                                  : cappedInterval(ease * double(state.interval));
        break;
    case ReviewRating::easy:
        state.repetitions += 1;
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
    m_unreadable = {};
    if (m_filePath.isEmpty())
        return;
    if (m_setAsideBeforeSaving)
        setAsideUnreadableFile();
    else
        QFile::remove(m_filePath);
}
