/*
 * Answers the host's questions from public fields that a test sets beforehand, and appends each
 * card it is told to show or ignore to a list.
 */
#pragma once

#include "volumes/ImportHost.h"

#include <QObject>

// The application model as the import prompts see it, with every answer recorded.
class FakeImportHost : public QObject, public ImportHost
{
    Q_OBJECT

public:
    bool ask = true;
    bool panelStyle = false;
    QStringList destinations;
    QSet<QString> ignored;
    QList<CardVolume> cards;
    bool busy = false;
    bool formatting = false;
    // Lists rather than sets, so a repeated call shows up as a second entry. Ignoring a card does
    // not change `ignored`, which keeps what the test put there.
    QList<CardVolume> shownForImport;
    QList<CardVolume> ignoredCards;

    bool askToImport() const override { return ask; }
    bool prefersPanelPrompts() const override { return panelStyle; }
    QStringList destinationPaths() const override { return destinations; }
    QSet<QString> ignoredImportIdentities() const override { return ignored; }
    QList<CardVolume> mountedCards() const override { return cards; }
    bool isBusy() const override { return busy; }
    bool isFormatting() const override { return formatting; }
    void showForImport(const CardVolume &card) override { shownForImport.append(card); }
    void ignoreImports(const CardVolume &card) override { ignoredCards.append(card); }
};
