#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

class QIODevice;

// A streaming JSON writer into memory, or through a buffer of a megabyte into
// a file, so a large file is never held twice in memory. Commas, and in the
// indented layout line breaks and indentation, are placed by the writer; the
// caller names keys in the order they should appear.
class StrictJsonWriter
{
public:
    enum class Layout { Compact, Indented };
    static constexpr qsizetype SpillSize = 1 << 20;

    explicit StrictJsonWriter(Layout layout = Layout::Compact, qsizetype expectedSize = 0,
                              QIODevice *sink = nullptr);

    QByteArray take() { return std::move(m_out); }

    // Passes what is buffered on to the file once it is large (always when
    // `all`); false once a write failed.
    bool spill(bool all = false);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next value in the current object.
    // The key of the next value in the current object: a name written in the
    // code (plain ASCII, put in as it stands)...
    void key(const char *name);
    // ... or any text, escaped.
    void key(const QString &name);

    void string(const QString &text);
    void integer(qint64 value);
    // Shortest text that reads back as the same value; false (and nothing
    // written) for a value JSON cannot hold: not a number, infinity.
    bool number(double value);
    void boolean(bool value);
    // Upper-case canonical text.
    void uuid(const QUuid &value);
    // Exact decimal seconds since 2001-01-01 UTC with three places.
    void date(const QDateTime &value);
    // A whole array of 32-bit values at once; false for a value JSON cannot hold.
    bool floatArray(const QList<float> &values);
    // A value's JSON text put in as it stands (kept from an earlier read).
    void rawValue(QByteArrayView json);

private:
    // Separator and indentation before a value or key of the current container.
    void beforeValue();
    void newline();
    void appendEscaped(const QString &text);

    Layout m_layout;
    QIODevice *m_sink = nullptr;
    bool m_ok = true;
    bool m_afterKey = false;
    // One entry per open container: whether it already holds an element.
    QList<bool> m_hasElements;
    QByteArray m_out;
};
