#pragma once

#include "scanning/LedgerEntry.h"

#include <QWidget>

#include <functional>

class ElidedLabel;
class QLabel;
class QToolButton;
class SymbolIcon;

// One verified copy in the recent offloads: its kind, the copy's name, the card and the path on it, when it was
// verified and its size, and a button that shows the copy in the file manager. Its context menu also offers to
// forget the entry.
class RecentRow : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const LedgerEntry &)> reveal;
        std::function<void(const LedgerEntry &)> forget;
        std::function<bool()> isBusy; // forgetting waits until no offload runs
    };

    RecentRow(const LedgerEntry &entry, const Actions &actions, QWidget *parent = nullptr);

    const LedgerEntry &entry() const { return m_entry; }
    QString fileName() const;
    QString cardLine() const;
    QString dateText() const;
    QString sizeText() const;
    QToolButton *revealButton() const { return m_reveal; }

    static QString categorySymbol(MediaCategory category);
    static QString forgetHelp();
    // "Mar 5, 3:07 PM" in an English locale: month, day and time, without year or seconds.
    static QString formatDate(const QDateTime &when, const QLocale &locale);

    // The context menu's entries, in order, made for this row.
    QList<QAction *> menuActions(QObject *parent) const;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The secondary texts and the symbols in the colours of the appearance shown, again after a switch.
    void restyle();

    LedgerEntry m_entry;
    Actions m_actions;
    ElidedLabel *m_name;
    ElidedLabel *m_card;
    QLabel *m_date;
    QLabel *m_size;
    QToolButton *m_reveal;
    SymbolIcon *m_kind;
};
