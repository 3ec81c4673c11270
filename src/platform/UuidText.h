#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

// UUIDs as our stored files and settings keep them: the canonical
// 36-character form, upper-case digits written, either case read.
QString uuidText(const QUuid &id);
// None for anything but exactly that form (no braces, no other length).
std::optional<QUuid> uuidFromText(QStringView text);
