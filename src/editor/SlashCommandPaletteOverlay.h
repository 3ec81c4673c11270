#pragma once

#include "editor/SlashCommand.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class SlashCommandMenuView;

// The document window's palette layer. While the palette is shown, a black
// backdrop at 30 % covers the whole window (a click on it closes the palette)
// and a fresh palette hangs 80 px below the top edge, centred. Ctrl+/ toggles
// it; the tour opens and closes it. A chosen command closes the palette first
// and is then handed to `execute` (the window's slash-command dispatch).
class SlashCommandPaletteOverlay : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool paletteShown READ isPaletteShown WRITE setPaletteShown NOTIFY paletteShownChanged)

public:
    SlashCommandPaletteOverlay(QWidget *window, std::function<void(const SlashCommand &)> execute);

    bool isPaletteShown() const;
    void setPaletteShown(bool shown);
    void togglePalette() { setPaletteShown(!isPaletteShown()); }

    SlashCommandMenuView *palette() const;

    static constexpr int topSpace = 80;

Q_SIGNALS:
    void paletteShownChanged(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutPalette();

    std::function<void(const SlashCommand &)> m_execute;
    QPointer<SlashCommandMenuView> m_palette;
};
