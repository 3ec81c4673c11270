/*
 * Keeps settings in an INI file behind one QSettings object that the reads and writes share. The
 * file holds text, so the scalar readers convert what comes back and use the caller's default when
 * the key is missing or the text does not convert. A write looks at the old value first, to decide
 * whether to store at all and whether to emit valueChanged; JSON takes the same path as a string.
 */
#include "platform/UserDefaults.h"

#include <QDir>
#include <QJsonParseError>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

UserDefaults &UserDefaults::standard()
{
    // Made on the first call and never deleted, so it outlives other static objects. The path
    // contains the application's name, which must be set before that call. No destructor writes at
    // exit: changes reach the disk through QSettings' own delayed sync or sync().
    static UserDefaults *instance = [] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir().mkpath(folder);
        return new UserDefaults(folder + QStringLiteral("/settings.ini"));
    }();
    return *instance;
}

UserDefaults::UserDefaults(const QString &iniPath, QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

UserDefaults::~UserDefaults() = default;

bool UserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key);
}

QVariant UserDefaults::value(const QString &key) const
{
    return m_settings->value(key);
}

bool UserDefaults::boolValue(const QString &key, bool defaultValue) const
{
    const QVariant stored = m_settings->value(key);
    if (!stored.isValid())
        return defaultValue;
    // INI files hand booleans back as the strings "true" and "false".
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return defaultValue;
    }
    return stored.toBool();
}

int UserDefaults::intValue(const QString &key, int defaultValue) const
{
    const QVariant stored = m_settings->value(key);
    bool ok = false;
    // The text "3.7" is no integer, so toInt() fails; read as a double below, it is cut to 3.
    const int result = stored.toInt(&ok);
    if (ok)
        return result;
    const double asDouble = stored.toDouble(&ok);
    return ok ? int(asDouble) : defaultValue;
}

double UserDefaults::doubleValue(const QString &key, double defaultValue) const
{
    bool ok = false;
    const double result = m_settings->value(key).toDouble(&ok);
    return ok ? result : defaultValue;
}

double UserDefaults::doubleValue(const QString &key, double defaultValue, double minimum, double maximum) const
{
    const double value = doubleValue(key, defaultValue);
    // NaN compares false with both bounds and would pass through std::clamp unchanged. Otherwise a
    // stored 250 with bounds 0 and 100 gives 100, and a default outside the bounds is clamped too.
    // `minimum` must not exceed `maximum`.
    return std::isnan(value) ? defaultValue : std::clamp(value, minimum, maximum);
}

QString UserDefaults::stringValue(const QString &key, const QString &defaultValue) const
{
    const QVariant stored = m_settings->value(key);
    return stored.isValid() ? stored.toString() : defaultValue;
}

QStringList UserDefaults::stringListValue(const QString &key) const
{
    return m_settings->value(key).toStringList();
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    const QVariant old = m_settings->value(key);
    // The same value again is not written: any write has the whole file
    // written and synced to disk soon after, on the main thread, which can
    // take a tenth of a second on a busy disk (the open documents' state
    // alone is recorded every few seconds).
    if (old.isValid() && old.typeId() == value.typeId() && old == value)
        return;
    // A list of several entries has an empty toString(), so two different lists would look equal
    // in the text comparison below; an old value that is a list therefore signals without it.
    m_settings->setValue(key, value);
    // Compare what a reader would get back, so "true" and true count as equal.
    if (!old.isValid() || old.toString() != m_settings->value(key).toString()
        || old.typeId() == QMetaType::QStringList)
        Q_EMIT valueChanged(key);
}

void UserDefaults::remove(const QString &key)
{
    if (!m_settings->contains(key))
        return;
    m_settings->remove(key);
    Q_EMIT valueChanged(key);
}

void UserDefaults::setJSON(const QString &key, const QJsonDocument &document)
{
    setValue(key, QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
}

std::optional<QJsonDocument> UserDefaults::json(const QString &key) const
{
    const QVariant stored = m_settings->value(key);
    if (!stored.isValid())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return std::nullopt;
    return document;
}

void UserDefaults::sync()
{
    m_settings->sync();
}
