#pragma once

#include "export/settings/ExportSettingsManager.h"
#include "export/settings/PaperSize.h"

#include <QObject>
#include <QString>

class UserDefaults;

// The Export page's four preferences: the page setup every export starts
// from and whether save panels open where the last export went (the export
// settings store reads them). A change reaches remembered export settings
// and open windows at once.
class ExportSettingsPageModel : public QObject
{
    Q_OBJECT

public:
    inline static const QString &paperSizeKey = ExportSettingsManager::paperSizeKey;
    inline static const QString &orientationKey = ExportSettingsManager::orientationKey;
    inline static const QString &pageNumbersKey = ExportSettingsManager::pageNumbersKey;
    inline static const QString &rememberLocationKey = ExportSettingsManager::rememberLocationKey;

    explicit ExportSettingsPageModel(UserDefaults &defaults, QObject *parent = nullptr);

    QString paperSizeRaw() const;
    QString orientationRaw() const;
    bool includePageNumbers() const;
    bool useLastLocation() const;

    void setPaperSize(PaperSize paper);
    // "portrait" or "landscape"
    void setOrientationRaw(const QString &raw);
    void setIncludePageNumbers(bool on);
    void setUseLastLocation(bool on);

    // The picker entry of the stored paper size, or -1 when it names none.
    int paperSizeIndex() const;
    // 0 portrait, 1 landscape, -1 when the stored text is neither.
    int orientationIndex() const;

    // The stored paper size's full name, or "Letter" when it names none.
    QString paperSizeSubtitle() const;
    // "Landscape" exactly for "landscape", else "Portrait".
    QString orientationSubtitle() const;

    static const QStringList &orientationRawValues();

Q_SIGNALS:
    void changed(const QString &key);

private:
    UserDefaults &m_defaults;
};
