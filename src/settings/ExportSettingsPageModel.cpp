/*
 * Gives the export page typed access to four stored preferences, reading the defaults on each call
 * and caching nothing. Setters write to the defaults, and those for the page setup then have the
 * export settings manager adopt the new value. Views learn of changes through changed(), relayed
 * from the defaults' own signal, so writes made elsewhere arrive the same way.
 */
#include "settings/ExportSettingsPageModel.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>

ExportSettingsPageModel::ExportSettingsPageModel(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        // Other keys share the same defaults and are filtered out here.
        if (key == paperSizeKey || key == orientationKey || key == pageNumbersKey || key == rememberLocationKey)
            Q_EMIT changed(key);
    });
}

// The order is the picker's: orientationIndex() returns a position in this list, and the view maps
// a clicked segment back through it.
const QStringList &ExportSettingsPageModel::orientationRawValues()
{
    static const QStringList values = {QStringLiteral("portrait"), QStringLiteral("landscape")};
    return values;
}

QString ExportSettingsPageModel::paperSizeRaw() const
{
    return m_defaults.stringValue(paperSizeKey, QStringLiteral("letter"));
}

QString ExportSettingsPageModel::orientationRaw() const
{
    return m_defaults.stringValue(orientationKey, QStringLiteral("portrait"));
}

bool ExportSettingsPageModel::includePageNumbers() const
{
    return m_defaults.boolValue(pageNumbersKey, true);
}

bool ExportSettingsPageModel::useLastLocation() const
{
    return m_defaults.boolValue(rememberLocationKey, true);
}

void ExportSettingsPageModel::setPaperSize(PaperSize paper)
{
    m_defaults.setValue(paperSizeKey, toRaw(paper));
    // Only the key is passed on, so the value has to be in the defaults before this call.
    ExportSettingsManager(m_defaults).adoptPreference(paperSizeKey);
}

void ExportSettingsPageModel::setOrientationRaw(const QString &raw)
{
    m_defaults.setValue(orientationKey, raw);
    ExportSettingsManager(m_defaults).adoptPreference(orientationKey);
}

void ExportSettingsPageModel::setIncludePageNumbers(bool on)
{
    m_defaults.setValue(pageNumbersKey, on);
    ExportSettingsManager(m_defaults).adoptPreference(pageNumbersKey);
}

void ExportSettingsPageModel::setUseLastLocation(bool on)
{
    // This preference is no part of the page setup, so nothing is adopted.
    m_defaults.setValue(rememberLocationKey, on);
}

int ExportSettingsPageModel::paperSizeIndex() const
{
    const auto paper = fromRaw<PaperSize>(paperSizeRaw());
    if (!paper)
        return -1;
    const auto cases = allCases<PaperSize>();
    // The position in allCases() is the combo box index, because the view adds its items in that
    // order.
    return int(std::find(cases.begin(), cases.end(), *paper) - cases.begin());
}

int ExportSettingsPageModel::orientationIndex() const
{
    return int(orientationRawValues().indexOf(orientationRaw()));
}

QString ExportSettingsPageModel::paperSizeSubtitle() const
{
    const auto paper = fromRaw<PaperSize>(paperSizeRaw());
    return paper ? fullDisplayName(*paper) : QCoreApplication::translate("ExportSettings", "Letter");
}

QString ExportSettingsPageModel::orientationSubtitle() const
{
    // Stored text such as "sideways" reads as Portrait here, while orientationIndex() gives -1 and
    // selects no segment.
    return orientationRaw() == QLatin1String("landscape")
               ? QCoreApplication::translate("ExportSettings", "Landscape")
               : QCoreApplication::translate("ExportSettings", "Portrait");
}
