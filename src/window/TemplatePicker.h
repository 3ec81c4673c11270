#pragma once

#include "document/templates/DocumentTemplate.h"
#include "document/templates/UserTemplateManager.h"
#include "window/WindowSlot.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class MainWindowView;
class TemplateCardGrid;

// One card of the template picker.
struct TemplateCard
{
    enum class Kind { blank, builtIn, user };

    Kind kind = Kind::blank;
    QString symbol;
    QString title;
    QString subtitle;
    std::optional<DocumentTemplate> documentTemplate; // builtIn
    UserTemplate userTemplate;                         // user

    // The blank card, the five general templates (never the vault ones) and
    // the user's templates, in that order.
    static QList<TemplateCard> cards(const QList<UserTemplate> &userTemplates);
    // The built-in templates the picker offers.
    static QList<DocumentTemplate> offeredTemplates();
};

// The start screen over the editor of a blank untitled document: "Start
// Writing", a blank card, the built-in templates and the user's own as a grid
// of cards. A choice writes the text into the document (the editor takes it
// as an outside change), hands it to the view model and, 0.05 s later, puts
// the caret at the end of the editor with the focus in it. Blank writes "# "
// and leaves the document unmarked; a template marks it changed. The user's
// templates are read each time the picker comes on screen.
class TemplatePicker : public QWidget, public WindowSlotWidget
{
    Q_OBJECT

public:
    explicit TemplatePicker(UserTemplateManager &userTemplates, QWidget *parent = nullptr);

    void attachToWindow(const WindowSlotContext &context) override;

    const QList<TemplateCard> &currentCards() const { return m_cards; }
    // The card titles' hover: every card of that title lights up.
    std::optional<QString> hoveredTemplate() const { return m_hovered; }
    void setHoveredTemplate(const std::optional<QString> &title);

    void applyBlankDocument();
    void applyTemplate(DocumentTemplate documentTemplate);
    void applyUserTemplate(const UserTemplate &userTemplate);
    void apply(const TemplateCard &card);

    // Reads the user's templates and lays the cards out again.
    void rebuildGrid();

    static constexpr int focusDelayMs = 50;
    static constexpr int contentMaximumWidth = 500;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void writeText(const QString &text, bool markChanged);
    void focusEditorAtEnd();

    UserTemplateManager &m_userTemplates;
    WindowSlotContext m_context;
    QPointer<MainWindowView> m_window;
    TemplateCardGrid *m_grid;
    QList<TemplateCard> m_cards;
    std::optional<QString> m_hovered;
};
