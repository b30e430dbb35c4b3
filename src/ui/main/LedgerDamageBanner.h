#pragma once

#include "ui/theme/ThemeWatcher.h"

#include <QWidget>

class MainWindowModel;
class SymbolLabel;

// The line above the stages that tells, before any offload, that the record of earlier offloads was found damaged as
// Orvel started: how many copies were kept of it and where the damaged file is. Plain text, wrapped, selectable so
// that the path can be copied; shown for the whole run, and hidden when the record was read whole.
class LedgerDamageBanner : public QWidget
{
    Q_OBJECT

public:
    explicit LedgerDamageBanner(const MainWindowModel &model, QWidget *parent = nullptr);

    SymbolLabel *line() const { return m_line; }

private:
    void refresh();

    const MainWindowModel &m_model;
    SymbolLabel *m_line;
    ThemeWatcher m_theme;
};
