#pragma once

#include "export_dialog/PDFExportPreviewSheet.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <memory>

class MainWindowView;
class PDFPreviewViewModel;
class UserDefaults;

// Opens the export dialog on a document window while its view model's
// showPDFPreviewSheet is true: "Preparing preview..." at once, the dialog
// when the document has been parsed into a fresh export model. Closing the
// dialog lowers the flag; lowering the flag closes the dialog and drops the
// model. Nothing outlives the dialog except what Apply or Export stored.
class ExportDialogHost : public QObject
{
    Q_OBJECT

public:
    static constexpr int placeholderWidth = 400;
    static constexpr int placeholderHeight = 300;

    // Installs the host on the window (it is a child of the window).
    static ExportDialogHost *install(MainWindowView &window);
    ExportDialogHost(MainWindowView &window, UserDefaults &defaults);
    ~ExportDialogHost() override;

    PDFExportPreviewSheet *sheet() const { return m_sheet; }
    QDialog *placeholder() const { return m_placeholder; }
    PDFPreviewViewModel *model() const { return m_model.get(); }

Q_SIGNALS:
    // The dialog has been built over its model and is being shown.
    void sheetShown(PDFExportPreviewSheet *sheet);

private:
    void flagChanged();
    void open();
    void close();
    void showSheet(std::shared_ptr<PDFPreviewViewModel> model);
    void lowerFlag();

    MainWindowView &m_window;
    UserDefaults &m_defaults;
    std::shared_ptr<PDFPreviewViewModel> m_model;
    QPointer<PDFExportPreviewSheet> m_sheet;
    QPointer<QDialog> m_placeholder;
    // Each opening's number: a preparation that ends after its dialog was
    // closed finds a newer number and is dropped.
    quint64 m_opening = 0;
};
