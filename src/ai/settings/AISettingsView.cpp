/*
 * Builds the AI settings page out of titled sections and keeps its widgets in step with one
 * AISettingsModel. A user's edit goes from the widget's signal to a model setter or action; the
 * model answers with changed(), and refresh() then writes the model's whole state back into the
 * widgets. The trailing parts of the local-service rows follow a second path: they are rebuilt
 * from the discovery object's scan results whenever its results or scanning state change. The
 * section builders create the widgets that both refresh functions use without a null check, so
 * every section has to exist before either runs. Where a programmatic change would look like a
 * user's edit, signals are blocked or a user-only signal is connected, so that a refresh does not
 * feed back into the model.
 */
#include "ai/settings/AISettingsView.h"

#include "ai/engine/AIProviderDiscovery.h"
#include "ai/engine/LLMService.h"
#include "ai/settings/AISettingsModel.h"
#include "platform/Icons.h"
#include "platform/PlainTextEdit.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsComboBox.h"
#include "settings/SettingsContainers.h"
#include "style/StyleKit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor &muted()
{
    return StyleKit::styleTextSecondary();
}

QFont monospace(qreal size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Pixel sizes are whole numbers in QFont, so a fractional size is rounded: 11.5 becomes 12.
    font.setPixelSize(qRound(size));
    return font;
}

// Wraps a layout in a widget, so that a group of rows can be handed to a section or shown and
// hidden as one. The widget takes over the layout and what was added to it, but has no parent
// itself until the caller places it.
QWidget *holder(QLayout *layout)
{
    auto *widget = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(layout);
    return widget;
}

// The layout is returned without an owner; the caller has to add it to another layout or pass it
// to holder().
QVBoxLayout *column(int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setSpacing(spacing);
    return layout;
}

QPushButton *smallButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFont(StyleKit::pixelFont(11));
    return button;
}

// The button shows only an icon, so its name has to reach the user as the tooltip and screen
// readers as the accessible name. The icon is drawn 3 pixels larger than the given size: the
// default 11 gives 14 by 14.
QToolButton *symbolButton(const QString &symbol, const QString &name, int size = 11)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(Icons::icon(symbol));
    button->setIconSize(QSize(size + 3, size + 3));
    button->setToolTip(name);
    button->setAccessibleName(name);
    return button;
}

// An indeterminate bar standing in for a spinner.
QProgressBar *spinner(int width)
{
    auto *bar = new QProgressBar;
    // A range whose ends are both 0 is what makes QProgressBar show its busy state instead of a
    // percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(width, 6);
    return bar;
}

QWidget *dot(const QColor &colour)
{
    auto *label = new QLabel;
    QPixmap pixmap(6, 6);
    // A new pixmap starts with undefined contents, so the corners around the circle must be
    // cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, 6, 6));
    // Painting has to end before the label takes its copy of the pixmap.
    painter.end();
    label->setPixmap(pixmap);
    label->setFixedSize(6, 6);
    return label;
}

QLabel *providerSymbol(const QString &symbol, const QColor &colour)
{
    auto *label = settingsSymbol(symbol, 14, colour);
    // One fixed width for every symbol keeps the texts beside them aligned from row to row,
    // however wide each icon is.
    label->setFixedWidth(20);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QString presetSubtitle(ContextLimitPreset preset)
{
    // The switch has no default, so a compiler that checks enum switches can point out a preset
    // added without a subtitle. The empty string after it covers a value outside the enumerators.
    switch (preset) {
    case ContextLimitPreset::Small: return AISettingsView::tr("~750 tokens");
    case ContextLimitPreset::Medium: return AISettingsView::tr("~2,500 tokens");
    case ContextLimitPreset::Large: return AISettingsView::tr("~5,000 tokens");
    case ContextLimitPreset::ExtraLarge: return AISettingsView::tr("~12,500 tokens");
    case ContextLimitPreset::Unlimited: return AISettingsView::tr("Full document content");
    case ContextLimitPreset::Custom: return AISettingsView::tr("Set your own limit");
    }
    return {};
}

// Counts characters as a reader sees them, not UTF-16 units: an emoji stored as a surrogate pair
// has a size() of 2 but counts as 1. The finder starts at position 0 and each step moves to the
// end of the next character, so "ab" gives 1, 2 and then -1, which ends the loop at 2. Empty text
// gives -1 at once and counts 0.
int graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Sets a field's text only when it differs, so typing keeps its cursor.
void syncText(QLineEdit *field, const QString &text)
{
    if (field->text() != text) {
        const QSignalBlocker block(field);
        field->setText(text);
    }
}

} // namespace

// The view refers to the model and does not own it, so the model must outlive the view.
// vaultContext may be null; otherwise it is placed between the Context and Panel sections and
// becomes a child of this page.
AISettingsView::AISettingsView(AISettingsModel &model, QWidget *vaultContext, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(20);
    page->addWidget(new SettingsSection(tr("Local AI Services"), QStringLiteral("network"), StyleKit::systemGreen(),
                                        localServicesSection()));
    page->addWidget(new SettingsSection(tr("Cloud Services"), QStringLiteral("globe"), StyleKit::systemCyan(),
                                        cloudServicesSection()));
    page->addWidget(
        new SettingsSection(tr("Connection"), QStringLiteral("link"), StyleKit::systemBlue(), connectionSection()));
    page->addWidget(new SettingsSection(tr("System Prompt"), QStringLiteral("text.bubble"), StyleKit::systemPurple(),
                                        systemPromptSection()));
    page->addWidget(new SettingsSection(tr("Context"), QStringLiteral("doc.text.magnifyingglass"),
                                        StyleKit::systemOrange(), contextSection()));
    if (vaultContext)
        page->addWidget(vaultContext);
    page->addWidget(new SettingsSection(tr("Panel"), QStringLiteral("sidebar.right"), muted(), panelSection()));

    // Connected only once all the sections are built, because refresh() touches widgets from
    // nearly all of them.
    connect(&m_model, &AISettingsModel::changed, this, &AISettingsView::refresh);
    AIProviderDiscovery &discovery = m_model.discovery();
    connect(&discovery, &AIProviderDiscovery::scanResultsChanged, this, &AISettingsView::refreshLocalRows);
    connect(&discovery, &AIProviderDiscovery::isScanningChanged, this, &AISettingsView::refreshLocalRows);
    refresh();
    // The scan starts after the discovery signals are connected, so that no change of state during
    // it is missed.
    m_model.startScan();
    // The local rows have empty trailers when they are built; this call fills them whether or not
    // starting the scan has already signalled a change.
    refreshLocalRows();
}

// Builds the part of each local row that stays the same: symbol, name and port. The right-hand end
// is left as an empty trailer widget for refreshLocalRows() to fill, since it depends on the scan.
QWidget *AISettingsView::localServicesSection()
{
    auto *content = column(10);
    auto *header = new QHBoxLayout;
    header->addWidget(settingsLabel(tr("Auto-detected services on this computer"), 11, QFont::Normal, muted()));
    header->addStretch(1);
    m_headerSpinner = spinner(24);
    m_rescan = new QToolButton;
    m_rescan->setText(tr("Rescan"));
    m_rescan->setAutoRaise(true);
    m_rescan->setFont(StyleKit::pixelFont(11));
    connect(m_rescan, &QToolButton::clicked, &m_model, &AISettingsModel::startScan);
    header->addWidget(m_headerSpinner);
    header->addWidget(m_rescan);
    content->addLayout(header);

    // The on-device model has a row only where the system offers one.
    const AppleIntelligenceStatus onDevice = LLMService::appleIntelligenceStatus();
    if (onDevice != AppleIntelligenceStatus::unsupportedOS) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(providerSymbol(QStringLiteral("apple.intelligence"), StyleKit::styleAccent()));
        auto *texts = column(0);
        texts->addWidget(settingsLabel(tr("On-device model"), 12, QFont::Medium, StyleKit::styleTextPrimary()));
        texts->addWidget(settingsLabel(LLMService::onDeviceUnavailableReason(), 10, QFont::Normal,
                                       StyleKit::withAlpha(muted(), 0.6)));
        row->addLayout(texts, 1);
        // Any other status that reaches this point keeps the row and its explanation but gets no
        // button, so a model that cannot be used cannot be chosen here.
        if (onDevice == AppleIntelligenceStatus::available) {
            auto *use = smallButton(tr("Use"));
            connect(use, &QPushButton::clicked, &m_model, &AISettingsModel::useAppleIntelligence);
            row->addWidget(use);
        }
        content->addLayout(row);
    }

    for (LocalAIProvider provider : LocalAIProviders::localProviders()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->setContentsMargins(0, 4, 0, 4);
        row->addWidget(providerSymbol(LocalAIProviders::icon(provider), muted()));
        auto *texts = column(0);
        texts->addWidget(settingsLabel(toRaw(provider), 12, QFont::Medium, StyleKit::styleTextPrimary()));
        texts->addWidget(settingsLabel(QStringLiteral("127.0.0.1:%1").arg(LocalAIProviders::port(provider)), 10,
                                       QFont::Normal, StyleKit::withAlpha(muted(), 0.5)));
        row->addLayout(texts, 1);
        auto *trailer = new QWidget;
        // The trailer carries its provider as an integer property, which is how refreshLocalRows()
        // later matches it to a scan result without relying on the order of the rows.
        trailer->setProperty("provider", int(provider));
        auto *trailing = new QHBoxLayout(trailer);
        trailing->setContentsMargins(0, 0, 0, 0);
        trailing->setSpacing(4);
        row->addWidget(trailer);
        m_localTrailers.append(trailer);
        content->addLayout(row);
    }
    return holder(content);
}

// Rebuilds the end of every local row from scratch in one of three forms: a spinner while
// scanning, a green dot with the model count and a Use button when the service answered, or a grey
// dot with "Offline".
void AISettingsView::refreshLocalRows()
{
    const AIProviderDiscovery &discovery = m_model.discovery();
    const bool scanning = discovery.isScanning();
    m_headerSpinner->setVisible(scanning);
    // The spinner and the Rescan button take turns, so the button cannot ask for another scan
    // while one is running.
    m_rescan->setVisible(!scanning);
    const QList<ProviderScanResult> results = discovery.scanResults();
    for (QWidget *trailer : std::as_const(m_localTrailers)) {
        const auto provider = LocalAIProvider(trailer->property("provider").toInt());
        QLayout *layout = trailer->layout();
        // takeAt() hands the item over to the caller, so both the widget and the item have to be
        // deleted here. An item made by addSpacing() has no widget; deleting the null pointer it
        // returns does nothing.
        while (QLayoutItem *item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The cast holds because localServicesSection() gives each trailer a QHBoxLayout.
        auto *row = static_cast<QHBoxLayout *>(layout);
        // Results of the previous scan are not shown while a new one runs.
        if (scanning) {
            row->addWidget(spinner(16));
            continue;
        }
        const auto found = std::find_if(results.begin(), results.end(),
                                        [provider](const ProviderScanResult &r) { return r.provider == provider; });
        // A provider with no entry in the results is treated like one that was found offline.
        if (found != results.end() && found->isOnline) {
            row->addWidget(dot(StyleKit::systemGreen()));
            row->addWidget(settingsLabel(AISettingsModel::modelCountText(int(found->models.size())), 10,
                                         QFont::Normal, muted()));
            row->addSpacing(6);
            auto *use = smallButton(tr("Use"));
            // All these buttons read "Use"; the accessible name says which provider each belongs
            // to.
            use->setAccessibleName(tr("Use %1").arg(toRaw(provider)));
            // The button keeps its own copy of the model list, because the results it comes from
            // are local to this function and gone by the time of a click.
            const QStringList models = found->models;
            connect(use, &QPushButton::clicked, this,
                    [this, provider, models] { m_model.selectProvider(provider, models); });
            row->addWidget(use);
        } else {
            row->addWidget(dot(StyleKit::withAlpha(muted(), 0.3)));
            row->addWidget(settingsLabel(tr("Offline"), 10, QFont::Normal, StyleKit::withAlpha(muted(), 0.5)));
        }
    }
}

// These rows depend on no scan, so they are built once and never refreshed.
QWidget *AISettingsView::cloudServicesSection()
{
    auto *content = column(10);
    content->addWidget(settingsLabel(tr("Requires an API key"), 11, QFont::Normal, muted()));
    for (LocalAIProvider provider : LocalAIProviders::cloudProviders()) {
        auto *block = column(4);
        block->setContentsMargins(0, 4, 0, 4);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(providerSymbol(LocalAIProviders::icon(provider), muted()));
        auto *texts = column(0);
        texts->addWidget(settingsLabel(toRaw(provider), 12, QFont::Medium, StyleKit::styleTextPrimary()));
        texts->addWidget(settingsLabel(LocalAIProviders::baseURL(provider), 10, QFont::Normal,
                                       StyleKit::withAlpha(muted(), 0.5)));
        row->addLayout(texts, 1);
        auto *use = smallButton(tr("Use"));
        use->setAccessibleName(tr("Use %1").arg(toRaw(provider)));
        // No models are known for a cloud service at this point, so the list passed along is
        // empty.
        connect(use, &QPushButton::clicked, this, [this, provider] { m_model.selectProvider(provider, {}); });
        row->addWidget(use);
        block->addLayout(row);
        // Only two texts exist: each cloud provider other than openRouter gets the Anthropic one,
        // so adding another provider to the list means adding a hint here.
        const QString hint = provider == LocalAIProvider::openRouter
            ? tr("Free tier: use model \"openrouter/free\" — Paid: \"openrouter/auto\"")
            : tr("Get an API key from the Anthropic Console; requests use the native Claude API.");
        auto *hintLabel = settingsLabel(hint, 10, QFont::Normal, muted());
        // The indent of 30 is the symbol's width of 20 plus the row's spacing of 10, which puts
        // the hint directly under the provider's name.
        hintLabel->setContentsMargins(30, 0, 0, 0);
        hintLabel->setWordWrap(true);
        block->addWidget(hintLabel);
        content->addLayout(block);
    }
    return holder(content);
}

// Builds the connection fields, their buttons and the status line without any values; the first
// refresh() fills them in. What is typed here changes only the model's fields until Save is
// pressed.
QWidget *AISettingsView::connectionSection()
{
    auto *content = column(14);

    // The saved-configuration row and the divider below it share one holder, so that hiding it
    // removes both.
    auto *saved = column(14);
    auto *savedLine = new QHBoxLayout;
    savedLine->setSpacing(8);
    savedLine->addWidget(settingsLabel(tr("Saved:"), 12, QFont::Normal, muted()));
    m_savedPicker = new SettingsComboBox;
    m_savedPicker->setAccessibleName(tr("Saved Configuration"));
    m_savedPicker->setMinimumWidth(240);
    // activated is emitted only when the user picks a row, so refilling the list in refresh()
    // never loads a configuration.
    connect(m_savedPicker, &QComboBox::activated, this, [this](int index) {
        // The "New Configuration" row carries a null id, which is passed to the model as no
        // selection.
        const QUuid id = m_savedPicker->itemData(index).toUuid();
        m_model.chooseSavedConfig(id.isNull() ? std::nullopt : std::optional<QUuid>(id));
    });
    savedLine->addWidget(m_savedPicker, 1);
    m_trash = symbolButton(QStringLiteral("trash"), tr("Delete Configuration"));
    connect(m_trash, &QToolButton::clicked, this, [this] {
        // The selection is read at the moment of the click, not when the button is made, so the
        // configuration deleted is the one currently selected.
        if (const std::optional<QUuid> id = m_model.selectedConfigID())
            m_model.deleteSavedConfig(*id);
    });
    savedLine->addWidget(m_trash);
    saved->addLayout(savedLine);
    saved->addWidget(settingsDivider());
    m_savedRow = holder(saved);
    content->addWidget(m_savedRow);

    const auto caption = [](const QString &text) { return settingsLabel(text, 11, QFont::Medium, muted()); };
    content->addWidget(caption(tr("Base URL")));
    m_baseURL = new QLineEdit;
    m_baseURL->setFont(monospace(12));
    m_baseURL->setPlaceholderText(LLMSettings::defaultBaseURL);
    m_baseURL->setAccessibleName(tr("Base URL"));
    // textEdited reports typing only, not setText(), so the values refresh() writes into the field
    // do not come back as edits. The other line edits on this page rely on the same signal.
    connect(m_baseURL, &QLineEdit::textEdited, &m_model, &AISettingsModel::setBaseURL);
    content->addWidget(m_baseURL);

    content->addWidget(caption(tr("Model")));
    auto *modelRow = new QHBoxLayout;
    modelRow->setSpacing(6);
    // Two ways to enter the same value: a free text field and a list of fetched models. Both end
    // in setModelName(), and refresh() decides which one is on top.
    m_modelStack = new QStackedWidget;
    m_modelField = new QLineEdit;
    m_modelField->setFont(monospace(12));
    m_modelField->setPlaceholderText(QStringLiteral("model-name"));
    m_modelField->setAccessibleName(tr("Model"));
    connect(m_modelField, &QLineEdit::textEdited, &m_model, &AISettingsModel::setModelName);
    m_modelPicker = new SettingsComboBox;
    m_modelPicker->setAccessibleName(tr("Model"));
    connect(m_modelPicker, &QComboBox::activated, this,
            [this](int index) { m_model.setModelName(m_modelPicker->itemText(index)); });
    m_modelStack->addWidget(m_modelField);
    m_modelStack->addWidget(m_modelPicker);
    m_modelStack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The stack would otherwise size itself for the larger of its two pages; fixing it to the
    // field's height keeps the row the same whichever page is shown.
    m_modelStack->setFixedHeight(m_modelField->sizeHint().height());
    modelRow->addWidget(m_modelStack, 1);
    m_fetch = symbolButton(QStringLiteral("arrow.clockwise"), tr("Fetch available models"));
    // Undoes the flat look symbolButton() sets, so this button has a visible frame beside the
    // field.
    m_fetch->setAutoRaise(false);
    connect(m_fetch, &QToolButton::clicked, &m_model, &AISettingsModel::fetchModels);
    modelRow->addWidget(m_fetch);
    content->addLayout(modelRow);

    content->addWidget(caption(tr("API Key (optional)")));
    auto *keyRow = new QHBoxLayout;
    keyRow->setSpacing(6);
    m_keyField = new QLineEdit;
    m_keyField->setFont(monospace(12));
    m_keyField->setAccessibleName(tr("API Key"));
    m_keyField->setPlaceholderText(QStringLiteral("sk-..."));
    connect(m_keyField, &QLineEdit::textEdited, &m_model, &AISettingsModel::setApiKey);
    keyRow->addWidget(m_keyField, 1);
    m_eye = symbolButton(QStringLiteral("eye"), tr("Show Key"));
    connect(m_eye, &QToolButton::clicked, this, [this] { m_model.setShowApiKey(!m_model.showApiKey()); });
    keyRow->addWidget(m_eye);
    content->addLayout(keyRow);

    content->addWidget(settingsDivider());
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_test = smallButton(tr("Test"));
    m_test->setIcon(Icons::icon(QStringLiteral("bolt")));
    connect(m_test, &QPushButton::clicked, &m_model, &AISettingsModel::testConnection);
    auto *curl = smallButton(tr("cURL"));
    curl->setIcon(Icons::icon(QStringLiteral("terminal")));
    connect(curl, &QPushButton::clicked, &m_model, &AISettingsModel::copyCurlCommand);
    auto *save = smallButton(tr("Save"));
    // In a dialog, the default button is the one that Enter presses.
    save->setDefault(true);
    connect(save, &QPushButton::clicked, &m_model, &AISettingsModel::saveSettings);
    actions->addWidget(m_test);
    actions->addWidget(curl);
    actions->addStretch(1);
    actions->addWidget(save);
    content->addLayout(actions);

    auto *status = new QHBoxLayout;
    status->setSpacing(6);
    m_statusSymbol = new QLabel;
    m_statusSymbol->setFixedSize(12, 12);
    m_statusText = settingsLabel(QString(), 11, QFont::Normal, muted());
    m_statusText->setWordWrap(true);
    m_statusText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long message wraps over several lines; aligning to the top keeps the symbol beside the
    // first of them.
    status->addWidget(m_statusSymbol, 0, Qt::AlignTop);
    status->addWidget(m_statusText, 1);
    m_statusLine = holder(status);
    content->addWidget(m_statusLine);
    return holder(content);
}

QWidget *AISettingsView::systemPromptSection()
{
    auto *content = column(8);
    content->addWidget(settingsLabel(tr("Instructions sent with every AI request"), 11, QFont::Normal, muted()));
    m_prompt = new PlainTextEdit;
    m_prompt->setFont(monospace(12));
    m_prompt->setMinimumHeight(120);
    m_prompt->setMaximumHeight(200);
    m_prompt->setAccessibleName(tr("System Prompt"));
    // The text is set before textChanged is connected, so filling the editor does not store the
    // prompt again.
    m_prompt->setPlainText(m_model.systemPrompt());
    m_prompt->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #1c2026; border: 1px solid rgba(227, 226, "
                                           "230, 26); border-radius: 6px; padding: 8px; }"));
    // textChanged also fires for changes made by code, unlike the line edits' signal, so refresh()
    // has to block it when it replaces the text.
    connect(m_prompt, &QPlainTextEdit::textChanged, this, [this] { m_model.setSystemPrompt(m_prompt->toPlainText()); });
    content->addWidget(m_prompt);
    auto *footer = new QHBoxLayout;
    auto *reset = new QToolButton;
    reset->setText(tr("Reset to Default"));
    reset->setAutoRaise(true);
    reset->setFont(StyleKit::pixelFont(11));
    connect(reset, &QToolButton::clicked, &m_model, &AISettingsModel::resetSystemPrompt);
    footer->addWidget(reset);
    footer->addStretch(1);
    m_promptCount = settingsLabel(QString(), 10, QFont::Normal, StyleKit::withAlpha(muted(), 0.5));
    footer->addWidget(m_promptCount);
    content->addLayout(footer);
    return holder(content);
}

QWidget *AISettingsView::contextSection()
{
    auto *content = column(14);
    m_presetPicker = new SettingsComboBox;
    m_presetPicker->setFixedWidth(140);
    m_presetPicker->setAccessibleName(tr("Document Context Limit"));
    // Each row carries its preset as an integer, and both directions go through that value, so the
    // order of the rows has no meaning of its own.
    for (ContextLimitPreset preset : allCases<ContextLimitPreset>())
        m_presetPicker->addItem(contextLimitPresetLabel(preset), int(preset));
    connect(m_presetPicker, &QComboBox::activated, this, [this](int index) {
        m_model.setContextLimitPreset(ContextLimitPreset(m_presetPicker->itemData(index).toInt()));
    });
    m_presetRow = new SettingsRow(QStringLiteral("doc.text"), tr("Document Context Limit"), QString(), m_presetPicker);
    content->addWidget(m_presetRow);

    auto *custom = new QHBoxLayout;
    custom->setSpacing(6);
    custom->addWidget(settingsLabel(tr("Custom limit:"), 11, QFont::Normal, muted()));
    m_customField = new QLineEdit;
    m_customField->setFont(monospace(12));
    m_customField->setFixedWidth(80);
    m_customField->setPlaceholderText(QStringLiteral("10000"));
    m_customField->setAccessibleName(tr("Custom limit"));
    connect(m_customField, &QLineEdit::textEdited, &m_model, &AISettingsModel::setCustomContextLimit);
    custom->addWidget(m_customField);
    custom->addWidget(settingsLabel(tr("chars"), 11, QFont::Normal, StyleKit::withAlpha(muted(), 0.5)));
    custom->addStretch(1);
    m_customRow = holder(custom);
    content->addWidget(m_customRow);

    content->addWidget(settingsDivider());
    auto *history = column(6);
    auto *header = new QHBoxLayout;
    header->addWidget(settingsLabel(tr("Chat History in Context"), 12, QFont::Medium, StyleKit::styleTextPrimary()));
    header->addStretch(1);
    m_historyCount = settingsLabel(QString(), 11, QFont::Normal, muted());
    m_historyCount->setFont(monospace(11));
    header->addWidget(m_historyCount);
    history->addLayout(header);
    m_history = new QSlider(Qt::Horizontal);
    // The slider counts in tens of messages: step 1 stands for 10 and step 20 for 200.
    m_history->setRange(1, 20);
    m_history->setPageStep(1);
    m_history->setAccessibleName(tr("Chat History in Context"));
    // valueChanged fires for setValue() as well as for dragging; refresh() blocks it for that
    // reason.
    connect(m_history, &QSlider::valueChanged, this, [this](int step) { m_model.setContextMessageLimit(step * 10); });
    history->addWidget(m_history);
    history->addWidget(settingsLabel(tr("Number of previous messages included with each request"), 10, QFont::Normal,
                                     StyleKit::withAlpha(muted(), 0.5)));
    content->addLayout(history);
    return holder(content);
}

QWidget *AISettingsView::panelSection()
{
    m_panelSide = new SegmentedPicker({tr("Left"), tr("Right")});
    m_panelSide->setFixedWidth(120);
    m_panelSide->setAccessibleName(tr("Panel Position"));
    // Index 0 is the left side and 1 the right, the order of the labels given to the picker;
    // refresh() uses the same mapping in reverse.
    connect(m_panelSide, &SegmentedPicker::activated, this,
            [this](int index) { m_model.setAIPanelOnLeft(index == 0); });
    return new SettingsRow(QStringLiteral("sidebar.left"), tr("Panel Position"),
                           tr("Which side of the editor the AI panel appears"), m_panelSide);
}

// A status answers a button just above it, but what else the answer
// changes (the "Saved:" row a first Save adds above the fields) can push it
// below the bottom of the page: the page scrolls to show it.
void AISettingsView::revealStatus()
{
    // This runs from a timer after refresh(), and the status may have been cleared in between.
    if (m_statusLine->isHidden())
        return;
    // The page does not know what contains it, so it climbs its ancestors to the nearest scroll
    // area and scrolls only that one. With none above it, nothing happens.
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(ancestor)) {
            // The rows shown or hidden with the status take their places first.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            area->ensureWidgetVisible(m_statusLine);
            return;
        }
    }
}

// Writes the model's complete state into the widgets on every change, whichever field it was. It
// must therefore leave alone any text that already matches, or typing would be disturbed, and must
// not let its own writes reach the model as edits.
void AISettingsView::refresh()
{
    // Saved configurations.
    const QList<SavedLLMConfig> configs = m_model.savedConfigs();
    m_savedRow->setVisible(!configs.isEmpty());
    {
        // Clearing and refilling moves the current row several times; with signals held, no
        // listener hears of those passing states.
        const QSignalBlocker block(m_savedPicker);
        m_savedPicker->clear();
        m_savedPicker->addItem(tr("New Configuration"), QUuid());
        for (const SavedLLMConfig &config : configs)
            m_savedPicker->addItem(config.displayName(), config.id);
        // No selection shows row 0, "New Configuration". With two saved configurations, the id of
        // the second is found at row 2.
        const std::optional<QUuid> selected = m_model.selectedConfigID();
        // A selection that names no configuration shows no row as chosen.
        m_savedPicker->setCurrentIndex(selected ? m_savedPicker->findData(*selected) : 0);
    }
    m_trash->setVisible(m_model.selectedConfigID().has_value());

    syncText(m_baseURL, m_model.baseURL());
    const QStringList models = m_model.modelPickerRows();
    // The choice rests on the fetched models, not on the rows: the rows include the current name
    // even when nothing was fetched, and the list would then replace the text field for no gain.
    const bool picker = !m_model.availableModels().isEmpty();
    m_modelStack->setCurrentWidget(picker ? static_cast<QWidget *>(m_modelPicker) : m_modelField);
    syncText(m_modelField, m_model.modelName());
    {
        const QSignalBlocker block(m_modelPicker);
        m_modelPicker->clear();
        m_modelPicker->addItems(models);
        // An empty model name is not among the rows, so indexOf() gives -1 and no row is shown as
        // chosen.
        m_modelPicker->setCurrentIndex(models.indexOf(m_model.modelName()));
    }
    m_fetch->setEnabled(!m_model.isLoadingModels());

    const bool reading = m_model.isReadingKey();
    // Keeps the user from typing a key while the stored one is still on its way.
    m_keyField->setReadOnly(reading);
    // An empty field leaves requests to $LLM_API_KEY when the shell sets it.
    m_keyField->setPlaceholderText(reading                                  ? tr("Reading keyring…")
                                   : LLMSettings::environmentAPIKey() ? tr("$LLM_API_KEY is used")
                                                                      : QStringLiteral("sk-..."));
    m_keyField->setEchoMode(m_model.showApiKey() ? QLineEdit::Normal : QLineEdit::Password);
    syncText(m_keyField, m_model.apiKey());
    m_eye->setIcon(Icons::icon(m_model.showApiKey() ? QStringLiteral("eye.slash") : QStringLiteral("eye")));
    m_test->setEnabled(!m_model.isTestingConnection());

    const std::optional<QString> status = m_model.testResultMessage();
    // Must be worked out before the line is shown and its text replaced below, since it compares
    // against the old state. A cleared status leaves its text in the hidden label, so the hidden
    // check is what makes the same message count as new when it returns. An unchanged message that
    // is still showing does not scroll the page again.
    const bool newStatus = status && (m_statusLine->isHidden() || m_statusText->text() != *status);
    m_statusLine->setVisible(status.has_value());
    if (status) {
        const bool notice = m_model.testResultIsNotice();
        // A notice outranks the success flag, for the colour here and the symbol below alike.
        const QColor colour = notice                        ? StyleKit::systemOrange()
                              : m_model.testResultSuccess() ? StyleKit::systemGreen()
                                                            : StyleKit::systemRed();
        const QString symbol = notice                        ? QStringLiteral("exclamationmark.triangle.fill")
                               : m_model.testResultSuccess() ? QStringLiteral("checkmark.circle.fill")
                                                             : QStringLiteral("xmark.circle.fill");
        // The pixmap is made for the screen's pixel ratio so that it stays sharp on high-density
        // displays.
        m_statusSymbol->setPixmap(Icons::pixmap(symbol, 12, colour, devicePixelRatioF()));
        m_statusText->setText(*status);
        QPalette palette = m_statusText->palette();
        palette.setColor(QPalette::WindowText, colour);
        m_statusText->setPalette(palette);
    }
    // Waits for the event loop, so the rest of this refresh, which can also show or hide rows, is
    // finished before the page scrolls. With the view as the timer's context, the call is dropped
    // if the view is destroyed first.
    if (newStatus)
        QTimer::singleShot(0, this, &AISettingsView::revealStatus);

    // The texts differ when the model changed the prompt itself, as a reset does. While the user
    // types they match, and skipping setPlainText() then keeps the cursor and the undo history.
    if (m_prompt->toPlainText() != m_model.systemPrompt()) {
        const QSignalBlocker block(m_prompt);
        m_prompt->setPlainText(m_model.systemPrompt());
    }
    m_promptCount->setText(tr("%1 chars").arg(graphemeCount(m_model.systemPrompt())));

    const ContextLimitPreset preset = m_model.contextLimitPreset();
    {
        const QSignalBlocker block(m_presetPicker);
        m_presetPicker->setCurrentIndex(m_presetPicker->findData(int(preset)));
    }
    m_presetRow->setSubtitle(presetSubtitle(preset));
    m_customRow->setVisible(preset == ContextLimitPreset::Custom);
    syncText(m_customField, m_model.customContextLimit());
    const double limit = m_model.contextMessageLimit();
    // The count shows the model's own limit with any fraction cut off, so it can differ from what
    // the slider's position suggests.
    m_historyCount->setText(tr("%1 messages").arg(qint64(limit)));
    {
        const QSignalBlocker block(m_history);
        // Rounds the limit to the nearest step and keeps it on the slider: 50 gives 5, 55 gives 6,
        // 0 gives 1 and 500 gives 20. With signals blocked, that adjusted position is not sent
        // back, so a limit of 55 stays 55 in the model until the user moves the slider.
        m_history->setValue(qBound(1, qRound(limit / 10), 20));
    }
    m_panelSide->setCurrentIndex(m_model.aiPanelOnLeft() ? 0 : 1);
}
