#pragma once

#include "app/destination/FolderTree.h"
#include "engine/NamingContext.h"
#include "engine/NamingTemplates.h"
#include "engine/PlannedFile.h"
#include "scanning/Clip.h"
#include "scanning/FileRules.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Ledger;
class OffloadSession;

// What the names shown before a copy are made from, taken on the main thread. Planning it lists the destination's
// folders and reads the ledger's recorded names there, as the offload's start does with the same inputs, so that the
// names shown are the names the copies get; listing may block on the destination, so it only ever runs on a worker.
struct PreviewPlanRequest
{
    std::optional<QList<PlannedFile>> sessionPlan; // once the offload runs: its own plan, shown as it is
    QList<Clip> clips;
    NamingTemplates naming;
    NamingContext context;
    FileRules rules;
    std::optional<QString> destination; // none: nothing is listed
    // Whose recorded names no other file may take, and the card being planned, whose files may take back their own.
    std::shared_ptr<const Ledger> ledger;
    QString volumeIdentity;

    // Blocks on the destination: never on the main thread.
    QList<PlannedFile> plan() const;

    friend bool operator==(const PreviewPlanRequest &, const PreviewPlanRequest &) = default;
};

// A plan as the stages show it, made whole on the worker: the files, the tree of the folders they go into and the
// file the layout panel shows the names with, and the card's session it was made for. Shared and never changed once
// made, so that the main thread only swaps it in.
struct PreviewPlan
{
    QList<PlannedFile> files;
    FolderNode tree; // its root unnamed: the panel names it after the destination
    std::optional<PlannedFile> example;
    std::weak_ptr<const OffloadSession> session; // none: planned for no card
    QString cardID; // the mount point of the card it was made for, which a card scanned again keeps; empty for none

    static PreviewPlan of(QList<PlannedFile> files);
    // Whether it was made for this session (a card selected again gets a session of its own).
    bool isFor(const std::shared_ptr<OffloadSession> &card) const { return card && session.lock() == card; }
    // Whether it was made for the card with this mount point, in this session or an earlier one of it.
    bool isForCard(const std::optional<QString> &id) const { return id && !cardID.isEmpty() && *id == cardID; }
};
