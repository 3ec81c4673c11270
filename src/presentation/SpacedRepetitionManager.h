#pragma once

#include "presentation/SlideDeck.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// The user's answer to one card.
enum class ReviewRating { again, hard, good, easy };

// The review progress of one card.
struct CardReviewState
{
    double easeFactor = 2.5;
    qint64 interval = 0; // days from the last review to the next
    qint64 repetitions = 0;
    QDateTime nextReviewDate;
    std::optional<QDateTime> lastReviewDate;

    bool operator==(const CardReviewState &) const = default;

    QJsonObject toJson() const;
    // None when a required member is missing or of the wrong type.
    static std::optional<CardReviewState> fromJson(const QJsonValue &value);
};

// The flash-card progress of one document, kept in a hidden file beside it
// (".<name>.flashcards.json") and rewritten whole after every rating. States of
// cards that left the document stay. A rating that could not be written stays
// in memory, the old file stays whole, and saveFailure() says why.
class SpacedRepetitionManager
{
public:
    using Clock = std::function<QDateTime()>;

    // Reads the review file of the document at `documentPath` (empty: an
    // untitled document, whose progress lives only in memory).
    explicit SpacedRepetitionManager(const QString &documentPath, Clock now = {});

    // "." + the name without its last extension + ".flashcards.json", beside it.
    static QString reviewFilePath(const QString &documentPath);
    // A card's identity: a 64-bit h×31+byte hash of the UTF-8 of the question's
    // first 200 user-perceived characters, in lower-case hexadecimal.
    static QString cardId(const FlashCard &card);
    // Longer intervals are cut here, so the product never leaves the range.
    static constexpr qint64 longestInterval = 36500;

    CardReviewState review(const QString &cardId, ReviewRating rating);
    // The study order of two cards, with `now` fixed by the caller for a sort.
    bool isOrderedBefore(const FlashCard &a, const FlashCard &b, const QDateTime &now) const;
    int dueCount(const QList<FlashCard> &cards) const;
    // Forgets every card and deletes the file.
    void resetProgress();

    const QHash<QString, CardReviewState> &cardStates() const { return m_states; }
    const QString &filePath() const { return m_filePath; }
    // Why the last rating's file could not be written, in the user's words;
    // empty when it was.
    const QString &saveFailure() const { return m_saveFailure; }

private:
    void load();
    void save();
    // 0, or the error number of the failed rename.
    int setAsideUnreadableFile();
    QByteArray encodeRecords() const;

    QString m_filePath;
    Clock m_now;
    QHash<QString, CardReviewState> m_states;
    // Records that did not decode, written back as they were.
    QJsonObject m_unreadable;
    // The file held no JSON object: it is moved aside before the first save.
    bool m_setAsideBeforeSaving = false;
    QString m_saveFailure;
    bool m_leftoversRemoved = false;
};
