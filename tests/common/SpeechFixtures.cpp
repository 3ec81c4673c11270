/*
 * Reads recorded speech from the folder TP_SPEECH_TEST_DATA names, and makes silence and WAV files
 * in memory. Paths from bookSentenceFiles() can go to pcm(), which also undoes what wav() builds.
 */
#include "SpeechFixtures.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtEndian>

namespace SpeechFixtures {

namespace {

const QString dataDir = QStringLiteral(TP_SPEECH_TEST_DATA);

void appendLittleEndian(QByteArray &out, quint32 value, int bytes)
{
    // Lowest byte first whatever the host's order: 16000 (0x3E80) in 4 bytes becomes 80 3E 00 00.
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

} // namespace

QByteArray pcm(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("RIFF"))
        return bytes;
    // Walk the chunks to the samples.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        // A size running past the end of the file yields just the bytes there are.
        if (bytes.mid(at, 4) == "data")
            return bytes.mid(at + 8, size);
        // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return {};
}

QByteArray goForward()
{
    return pcm(QDir(dataDir).filePath(QStringLiteral("goforward.raw")));
}

QStringList bookSentenceFiles()
{
    const QDir dir(QDir(dataDir).filePath(QStringLiteral("librivox")));
    QStringList files;
    for (const QString &name : dir.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

QByteArray silence(double seconds)
{
    // Truncates to whole samples before doubling, so no sample is cut in half.
    return QByteArray(qsizetype(seconds * 16000) * 2, '\0');
}

QByteArray wav(const QByteArray &samples)
{
    QByteArray out("RIFF");
    // Counts what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data header.
    appendLittleEndian(out, quint32(36 + samples.size()), 4);
    out += "WAVEfmt ";
    appendLittleEndian(out, 16, 4);
    appendLittleEndian(out, 1, 2);         // PCM
    appendLittleEndian(out, 1, 2);         // mono
    appendLittleEndian(out, 16000, 4);     // frames per second
    appendLittleEndian(out, 16000 * 2, 4); // bytes per second
    appendLittleEndian(out, 2, 2);         // bytes per frame
    appendLittleEndian(out, 16, 2);        // bits per sample
    out += "data";
    appendLittleEndian(out, quint32(samples.size()), 4);
    return out + samples;
}

} // namespace SpeechFixtures
