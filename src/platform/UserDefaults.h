#pragma once

#include <QJsonDocument>
#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

// The user's settings store. Keys and JSON blobs keep the names the rest of the
// program uses; readers pass their default at the call site, as views bind them.
//
// QSettings writes through a temporary "NAME.XXXXXX" beside the file, and a
// kill at its rename leaves one behind. Those are left alone: their names
// cannot be told from a user's own "settings.ini.Backup", and the program
// never deletes a file it cannot prove it wrote.
class UserDefaults : public QObject
{
    Q_OBJECT

public:
    // The process-wide store (an INI file in the user's config folder).
    static UserDefaults &standard();

    // A store over a specific file; for tests and tools.
    explicit UserDefaults(const QString &iniPath, QObject *parent = nullptr);
    ~UserDefaults() override;

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;

    bool boolValue(const QString &key, bool defaultValue) const;
    int intValue(const QString &key, int defaultValue) const;
    double doubleValue(const QString &key, double defaultValue) const;
    // The stored number taken into minimum … maximum (a missing or
    // unreadable one gives the default); the stored text stays as it is.
    double doubleValue(const QString &key, double defaultValue, double minimum, double maximum) const;
    QString stringValue(const QString &key, const QString &defaultValue = {}) const;
    QStringList stringListValue(const QString &key) const;

    // Stores a value; emits valueChanged only when the stored value changes.
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // JSON blobs are stored as compact JSON text.
    void setJSON(const QString &key, const QJsonDocument &document);
    // The decoded blob; none when the key is missing or the text does not decode,
    // so callers keep whatever value they already hold.
    std::optional<QJsonDocument> json(const QString &key) const;

    void sync();

Q_SIGNALS:
    void valueChanged(const QString &key);

private:
    std::unique_ptr<QSettings> m_settings;
};
