#pragma once

class QWidget;

// Asks, modally over `parent`, whether to restore the example vault, saying
// that notes added to it or changed in it are lost. True for "Restore".
bool confirmRestoreExampleVault(QWidget *parent);
