#pragma once

#include "editor/SpellChecker.h"

#include <QFuture>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class BlockFormatLayers;
class QPlainTextEdit;

// Continuous spell checking of the editor: misspelt words get a red wavy
// underline. Only blocks on screen that changed since they were last checked
// are looked at, so a keystroke in a large document checks one line.
class SpellCheckLayer : public QObject
{
    Q_OBJECT

public:
    SpellCheckLayer(QPlainTextEdit *view, BlockFormatLayers *layers);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    struct Misspelling
    {
        int start = 0; // UTF-16 offset in the text
        int length = 0;
        QString word;
    };
    // The misspelt word at a text position, if any.
    std::optional<Misspelling> misspellingAt(int position);
    QStringList suggestions(const QString &word);

    // Checks the changed blocks on screen now (otherwise done right after the
    // event that changed or scrolled the text, once the word list has loaded).
    void checkVisibleBlocks();

    // The fence still open after `line` ("```", "~~~~"; empty outside code),
    // given the one open before it.
    static QString nextFence(const QString &openFence, const QString &line);

private:
    // What a line inherits from the lines above it: an open fence, or an open
    // display formula.
    struct LineState
    {
        QString fence;
        bool displayMath = false;
    };
    static LineState nextState(const LineState &before, const QString &line);
    void scheduleCheck();
    // The scheduled check: none while the word list is still loading (its
    // arrival schedules one).
    void checkWhenLoaded();
    void startLoading();
    // The word list, waiting for it if it is still loading.
    SpellChecker &checker();

    QPlainTextEdit *m_view;
    BlockFormatLayers *m_layers;
    // Reading the word list takes longer than painting a window: it is read
    // on a worker thread the first time checking is enabled.
    QFuture<std::shared_ptr<SpellChecker>> m_loading;
    std::shared_ptr<SpellChecker> m_checker;
    QTimer m_checkTimer;
    bool m_enabled = false;
    // The line state in force before the block last at the top of the
    // screen, so that a check (one per key and per caret blink) walks only
    // from there instead of from the document's start; an edit above that
    // block forgets it.
    int m_fenceBlock = -1;
    int m_fencePosition = 0;
    LineState m_stateBefore;
};
