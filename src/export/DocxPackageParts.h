#pragma once

#include "export/DocxDocumentWriter.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct DocumentTheme;
struct ExportSettings;

// The parts of a Word package around word/document.xml, with the standard
// ECMA-376 and Open Packaging Conventions namespaces and relationship types.
namespace DocxPackageParts {

// With the png default only when the package holds pictures.
QString contentTypesXML(bool hasPictures);
QString packageRelationshipsXML();
// Styles and numbering, then one picture per rendered diagram number.
QString documentRelationshipsXML(const QList<int> &diagramNumbers);
// Base size and paragraph spacing from the theme; the rest is fixed.
QString stylesXML(const DocumentTheme &theme);
// Bullet and number definitions of nine levels each, and one instance per
// list (numbering id = index + 1); ordered lists restart at their start.
QString numberingXML(const std::vector<DocxListNumbering> &lists);
// Title and author from the PDF options, else "Document" and "tallowPress";
// created and modified at `now`, in whole UTC seconds.
QString corePropertiesXML(const ExportSettings &settings, const QDateTime &now);
QString appPropertiesXML();

} // namespace DocxPackageParts
