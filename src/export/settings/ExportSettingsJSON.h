#pragma once

#include "export/settings/ExportSettings.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// The stored JSON form of export settings. Members are named after the fields,
// enumerations are written as their stored text and absent optionals are left
// out. Decoding is strict except for the PDF options, whose missing members take
// their defaults; any failure fails the whole value (nothing partial is kept)
// and describes itself in *error.

QJsonObject toJson(const ExportSettings &settings);
QJsonObject toJson(const PDFExportOptions &options);
QJsonObject toJson(const DOCXExportOptions &options);
QJsonObject toJson(const PageNumberConfig &config);
QJsonObject toJson(const HeaderFooterConfig &config);
// A slot is an object with one member named after its case, e.g. {"date":{"_0":"iso"}}.
QJsonObject toJson(const HeaderFooterContent &content);

std::optional<ExportSettings> exportSettingsFromJson(const QJsonValue &json, QString *error = nullptr);
std::optional<PDFExportOptions> pdfExportOptionsFromJson(const QJsonValue &json, QString *error = nullptr);
std::optional<DOCXExportOptions> docxExportOptionsFromJson(const QJsonValue &json, QString *error = nullptr);
std::optional<PageNumberConfig> pageNumberConfigFromJson(const QJsonValue &json, QString *error = nullptr);
std::optional<HeaderFooterConfig> headerFooterConfigFromJson(const QJsonValue &json, QString *error = nullptr);
std::optional<HeaderFooterContent> headerFooterContentFromJson(const QJsonValue &json, QString *error = nullptr);

// Compact UTF-8 JSON text of the settings, as stored in the user's settings.
QByteArray encodeExportSettings(const ExportSettings &settings);
// Settings from stored JSON text; none for malformed JSON or any decoding failure.
std::optional<ExportSettings> decodeExportSettings(const QByteArray &json, QString *error = nullptr);
