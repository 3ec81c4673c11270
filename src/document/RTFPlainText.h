#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The plain characters of an RTF document: text, paragraph and line breaks, tabs,
// \'hh characters of the Windows code page and \u characters; font, colour and
// style tables, pictures, document info and other ignorable groups are dropped.
// None when the data is not RTF (it must start with "{\rtf").
namespace RTFPlainText {
std::optional<QString> read(const QByteArray &rtf);
}
