#include "editor/IncomingPlaces.h"

#include <algorithm>

TextRange NoteReading::toReading(TextRange range) const
{
    const int start = toReading(range.location);
    return {start, toReading(range.end()) - start};
}

int NoteReading::toNote(int position) const
{
    return position >= at + length ? position - length : std::min(position, at);
}

TextRange NoteReading::toNote(TextRange range) const
{
    const int start = toNote(range.location);
    return {start, toNote(range.end()) - start};
}

void NoteReading::follow(TextRange range, int added)
{
    if (range.end() <= at)
        at += added - range.length;
}

namespace {

// A place of someone else's than the answer after an edit: carried along by
// text put in before it or at it, drawn to the edit's end when the edit took
// out the text around it.
int carried(int place, int position, int removed, int added)
{
    if (place < position)
        return place;
    if (place > position + removed)
        return place + added - removed;
    return position + added;
}

} // namespace

void IncomingPlaces::beginAnswer(const QString &documentText, TextRange selection)
{
    m_answer = std::make_unique<AIAnswerLanding>(documentText, selection);
}

void IncomingPlaces::endAnswer()
{
    m_answer.reset();
}

QList<AIAnswerLanding::Edit> IncomingPlaces::takeAnswerPiece(QStringView piece,
                                                             const std::function<QString()> &documentText)
{
    if (!m_answer)
        return {};
    if (m_answer->needsRefit())
        m_answer->refit(documentText());
    QList<AIAnswerLanding::Edit> edits = m_answer->take(piece);
    followAnswerEdits(edits);
    return edits + keepApart();
}

QList<AIAnswerLanding::Edit> IncomingPlaces::finishAnswer()
{
    if (!m_answer)
        return {};
    const QList<AIAnswerLanding::Edit> edits = m_answer->finish();
    followAnswerEdits(edits);
    return edits;
}

// The answer's edits keep the places next to it on their side of it: a
// place at its start (or where its first text replaces what stood there)
// stays before it; one at its end goes on after it.
void IncomingPlaces::followAnswerEdits(const QList<AIAnswerLanding::Edit> &edits)
{
    if (edits.isEmpty())
        return;
    // The answer's edits never reach before its start, which its first
    // text puts at its place.
    const int start = m_answer->landed().location;
    const auto follow = [&start](int place, const AIAnswerLanding::Edit &edit) {
        const int position = edit.range.location;
        const int removed = edit.range.length;
        const int added = int(edit.text.size());
        if (place < position)
            return place;
        if (place > position + removed)
            return place + added - removed;
        return place <= start ? position : position + added;
    };
    for (const AIAnswerLanding::Edit &edit : edits) {
        for (Place &place : m_sources) {
            const int from = follow(place.range.location, edit);
            place.range = {from, std::max(from, follow(place.range.end(), edit)) - from};
        }
        if (m_placedCaret) {
            const int from = follow(m_placedCaret->location, edit);
            m_placedCaret = TextRange{from, std::max(from, follow(m_placedCaret->end(), edit)) - from};
        }
    }
}

QList<AIAnswerLanding::Edit> IncomingPlaces::keepApart()
{
    if (!m_answer)
        return {};
    QList<AIAnswerLanding::Edit> edits;
    for (const bool atStart : {true, false}) {
        const TextRange span = m_answer->landed();
        if (span.length == 0)
            return edits;
        const int side = atStart ? span.location : span.end();
        const bool touching = std::any_of(m_sources.cbegin(), m_sources.cend(), [side](const Place &place) {
            return place.range.length == 0 && place.range.location == side;
        });
        if (!touching)
            continue;
        const QList<AIAnswerLanding::Edit> room = m_answer->makeRoom(atStart);
        followAnswerEdits(room);
        edits += room;
    }
    return edits;
}

IncomingPlaces::Source IncomingPlaces::openSource(TextRange selection)
{
    const Source source = m_nextSource++;
    // While an answer streams, the caret is the answer's: the user's stood
    // where the answer now starts.
    m_sources.insert(source, {m_answer ? TextRange{m_answer->landed().location, 0} : selection, false});
    return source;
}

void IncomingPlaces::closeSource(Source source)
{
    m_sources.remove(source);
}

std::optional<TextRange> IncomingPlaces::placeOf(Source source) const
{
    const auto found = m_sources.constFind(source);
    if (found == m_sources.cend())
        return std::nullopt;
    return found->range;
}

IncomingPlaces::Place IncomingPlaces::currentPlace(Source source, TextRange selection) const
{
    const auto found = m_sources.constFind(source);
    const bool known = found != m_sources.cend();
    // The caret is still where the program put it: the user has not chosen another place.
    const bool ownPlace = m_answer || (m_placedCaret && selection == *m_placedCaret);
    if (known && ownPlace)
        return *found;
    if (m_answer)
        return {{m_answer->landed().location, 0}, false};
    // The user typed at the end of the source's words, or went back there.
    if (known && found->afterWords && selection.length == 0 && selection.location == found->range.location)
        return *found;
    return {selection, false};
}

IncomingPlaces::Landing IncomingPlaces::landingFor(Source source, Words words, TextRange selection,
                                                   const QString &documentText) const
{
    const Place place = currentPlace(source, selection);
    NoteReading read = reading(documentText);
    const TextRange at = read.toReading(place.range).clampedTo(int(read.text.size()));
    const bool dictated = words == Words::dictated;
    const InsertionPlace chosen = dictated && place.afterWords ? InsertionPlace::goingOn(read.text, at.location)
                                  : dictated                   ? InsertionPlace::forDictation(read.text, at)
                                                               : InsertionPlace::forAnswer(read.text, at);
    return {std::move(read), chosen, at};
}

void IncomingPlaces::landed(Source source, int end)
{
    const auto found = m_sources.find(source);
    if (found != m_sources.end())
        *found = {{end, 0}, true};
}

void IncomingPlaces::followEdit(int position, int removed, int added)
{
    if (m_answer)
        m_answer->followEdit(position, removed, added);
    for (Place &place : m_sources) {
        const int from = carried(place.range.location, position, removed, added);
        place.range = {from, std::max(from, carried(place.range.end(), position, removed, added)) - from};
    }
    // The caret the program put stays before what is typed at it: typing
    // there is the user's choice of place.
    if (m_placedCaret) {
        const auto kept = [&](int place) {
            if (place <= position)
                return place;
            return place > position + removed ? place + added - removed : position;
        };
        const int from = kept(m_placedCaret->location);
        m_placedCaret = TextRange{from, std::max(from, kept(m_placedCaret->end())) - from};
    }
}

NoteReading IncomingPlaces::reading(const QString &documentText) const
{
    NoteReading read = NoteReading::of(documentText);
    if (!m_answer)
        return read;
    const std::optional<QString> closing = m_answer->pendingClosing();
    if (!closing)
        return read;
    read.at = std::clamp(m_answer->caret(), 0, int(documentText.size()));
    read.length = int(closing->size());
    read.text.insert(read.at, *closing);
    return read;
}
