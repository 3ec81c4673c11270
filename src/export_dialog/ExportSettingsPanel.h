#pragma once

#include <QScrollArea>

class AppearanceSection;
class MarginsSection;
class OptionsSection;
class PDFPreviewViewModel;
class PageRangeSection;
class PageSetupSection;
class UserDefaults;

// The export dialog's settings column: page setup, margins, appearance,
// options and, for PDF, the page range with the page estimate and content
// hints, in one scrolling column. Every control writes straight through the
// model's settings, one change per assignment; the model rebuilds the
// preview itself. The panel keeps no copy of the settings.
class ExportSettingsPanel : public QScrollArea
{
    Q_OBJECT

public:
    ExportSettingsPanel(PDFPreviewViewModel &model, UserDefaults &defaults, QWidget *parent = nullptr);

    PageSetupSection *pageSetup() const { return m_pageSetup; }
    MarginsSection *margins() const { return m_margins; }
    AppearanceSection *appearance() const { return m_appearance; }
    OptionsSection *options() const { return m_options; }
    PageRangeSection *pageRange() const { return m_pageRange; }

private:
    void refresh();

    PDFPreviewViewModel &m_model;
    PageSetupSection *m_pageSetup;
    MarginsSection *m_margins;
    AppearanceSection *m_appearance;
    OptionsSection *m_options;
    QWidget *m_pageRangeDivider;
    PageRangeSection *m_pageRange;
};
