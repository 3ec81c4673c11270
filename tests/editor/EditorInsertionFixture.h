/*
 * Builds a live editor view around a given text and selection, so that a test can drive the
 * coordinator and read back text, selection and change notifications. Each content change appends
 * the view's full content to a list, which starts empty once the initial text and selection are in
 * place.
 */
#pragma once

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"

#include <QTextCursor>

// One editor with a text and a selection, recording what reaches the document.
struct EditorInsertionFixture {
    // Declared before the view, so it is constructed first and destroyed last; the view's callback
    // appends to it.
    QStringList changes;
    MarkdownEditorView view;

    explicit EditorInsertionFixture(const QString &text, TextRange selection = {})
        : view(MarkdownEditorView::Configuration{}, callbacks())
    {
        view.setContent(text);
        coordinator().setSelectedRange(selection);
        // Drops anything recorded while the text and selection were set, so counts in a test cover
        // its own edits alone.
        changes.clear();
    }

    // Runs in the initialiser list before the view is constructed, so it may only build the lambda
    // and must not touch the view here.
    MarkdownEditorView::Callbacks callbacks()
    {
        MarkdownEditorView::Callbacks result;
        // Captures this, so the fixture has to stay at one address while the view can still report
        // changes.
        result.onContentChange = [this] { changes << view.content(); };
        return result;
    }

    MarkdownEditorCoordinator &coordinator() { return *view.coordinator(); }
    HighlightingTextView &textView() { return *view.textView(); }
    QString text() { return textView().documentText(); }
    TextRange selection() { return coordinator().selectedRange(); }
    void undo() { textView().undo(); }
};
