#pragma once

#include "app/destination/PreviewPlan.h"
#include "engine/NamingContext.h"
#include "engine/TemplateToken.h"
#include "ui/destination/FolderListing.h"
#include "app/destination/FolderTree.h"
#include "ui/destination/TreeRow.h"
#include "ui/destination/TreeRowFacts.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

class AppSettings;
class EditFeedback;

// What the layout panel shows and does, without drawing: the planned tree under the destination beside the folders
// already there, flattened into rows that open and close, what the rows' texts are told from, and the edits of the
// folder template made from the tree. Every accepted edit is written to the settings at once; the plan, and so the panel, follow
// the settings. Main thread only.
class FolderLayoutModel : public QObject
{
    Q_OBJECT

public:
    FolderLayoutModel(AppSettings &settings, EditFeedback &feedback, QObject *parent = nullptr);
    // The folder template in the settings, read afresh.
    QString folderTemplate() const;

    // Inputs, set by the panel's owner.
    void setRoot(const QString &rootPath);
    void setPlan(const QList<PlannedFile> &plan);
    // A plan made on a worker with its tree: taking it costs nothing, whatever the number of files.
    void setPlan(const std::shared_ptr<const PreviewPlan> &plan);
    void setEditable(bool editable);
    // A lister that answers at once, in place of the disk's; none: the disk's.
    void setLister(FolderListing::Lister lister);
    // The names the session would fill the tokens with; none without a session.
    void setSessionContext(const std::optional<NamingContext> &context);
    // The listing is read again whenever this key changes (not when it is first set).
    void setRefreshKey(const QString &key);

    const QString &root() const { return m_root; }
    QString rootName() const;
    const QList<PlannedFile> &plan() const { return m_plan->files; }
    // The plan shown was made for this card's session.
    bool showsPlanForCard(const std::optional<QString> &cardID) const { return m_plan->isForCard(cardID); }
    bool editable() const { return m_editable; }
    const FolderNode &tree() const { return m_tree; }
    FolderListing &listing() { return m_listing; }
    const QHash<QString, bool> &expansion() const { return m_expansion; }
    const std::optional<TreeDropTarget> &dropTarget() const { return m_dropTarget; }
    void setDropTarget(const std::optional<TreeDropTarget> &target);

    // The rows, as the tree and the expansion state now stand.
    QList<TreeRow> rows();
    // What the rows' texts are made from, as the layout now stands.
    TreeRowFacts rowFacts() const;

    // The plan's first main video, else its first main file, else its first file; taken once per plan, as on a card
    // of thousands of photos the clips come last.
    const std::optional<PlannedFile> &example() const { return m_plan->example; }
    QStringList chainNames() const;
    QSet<QString> chainPaths() const;
    bool isExpanded(const QString &key, bool fallback) const { return m_expansion.value(key, fallback); }
    static QStringList keys(const FolderNode &below);
    // Something already on disk is shown: the legend explains the two folder symbols.
    bool showsExistingFolders(const QList<TreeRow> &rows) const;
    QString accessibilityLabel() const;

    // Opening and closing.
    void toggle(const TreeRow &row, bool recursive);
    void expandAll();
    void collapseAll();

    // Template edits. Refused edits beep; in a panel that is not editable every edit is ignored silently.
    void edit(const std::function<QString(const QString &)> &transform);
    bool acceptsTemplateDrops(const TreeRow &row) const;
    void perform(const TreeRow &row, const FolderTemplateEditor::Payload &payload, const TreeDropPlace &place);
    void addToken(TemplateToken token);
    void removeLevel(int level);
    void removeItem(int level, int item);
    void extractItem(int level, int item);
    void setSeparator(int level, const QString &separator);

Q_SIGNALS:
    // The rows changed: new inputs, expansion or a reset listing.
    void changed();
    // Only the marks of a drag over the rows moved.
    void dropTargetChanged();

private:
    std::optional<QStringList> listed(const QString &path);
    void appendRows(QList<TreeRow> &rows, const FolderNode &node, const QList<int> &kept, bool numbered,
                    const QHash<int, QList<int>> &leftOut, const QStringList &levels, const QSet<QString> &chain);
    void appendOther(QList<TreeRow> &rows, const QString &name, const QString &path, int depth);
    void expandOthers(QHash<QString, bool> &expansion, const QString &path, int depth);
    void openOthersBelow(QHash<QString, bool> &expansion, const FolderNode &root);

    AppSettings &m_settings;
    EditFeedback &m_feedback;
    QString m_root;
    std::shared_ptr<const PreviewPlan> m_plan;
    FolderNode m_tree; // the plan's, its root named after the destination
    bool m_editable = false;
    FolderListing::Lister m_lister; // none: the disk's, read on a worker
    std::optional<NamingContext> m_sessionContext;
    std::optional<QString> m_refreshKey;
    FolderListing m_listing;
    QHash<QString, bool> m_expansion;
    std::optional<TreeDropTarget> m_dropTarget;
};
