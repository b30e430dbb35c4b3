#pragma once

#include "app/media/ClipSelection.h"
#include "app/media/ClipsPreviewer.h"
#include "app/offload/NothingToCopy.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

struct Clip;
class MediaListMarks;
class MediaStageHost;
class ShownMediaList;

// The selection of the shown media list and what acts on it: clicks and keys as a file browser takes them, the
// preview of the selected files, the note on a file that has no preview, whether the list has the keyboard and a
// file's context menu with its choices. It reads the list's order and its files from the shown list, a copy's record
// from the list's marks; a new session or another list starts with nothing selected. Main thread only.
class MediaSelection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ClipSelection selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(std::optional<QString> noPreviewID READ noPreviewID NOTIFY noPreviewChanged)
    Q_PROPERTY(bool listFocused READ listFocused NOTIFY listFocusedChanged)

public:
    // How long the no-preview note stays; tests may shorten it.
    static constexpr int noPreviewMsecs = 3000;

    enum class MenuAction { preview, includeAnyway, includeAllShort, skipShort, dontReoffload, reoffload, showCopy };
    struct MenuEntry
    {
        MenuAction action;
        QString title;
        friend bool operator==(const MenuEntry &, const MenuEntry &) = default;
    };

    MediaSelection(ShownMediaList &list, const MediaListMarks &marks, MediaStageHost &host);

    void setPreviewer(ClipsPreviewer *previewer) { m_previewer = previewer; }
    ClipsPreviewer *previewer() const { return m_previewer; }
    void setNoPreviewInterval(int msecs) { m_noPreviewTimer.setInterval(msecs); }
    int noPreviewRemainingMsecs() const { return m_noPreviewTimer.remainingTime(); }

    const ClipSelection &selection() const { return m_selection; }
    void setSelection(const ClipSelection &selection);
    // The file whose note says that it has no preview.
    std::optional<QString> noPreviewID() const { return m_noPreviewID; }
    void setNoPreviewID(const std::optional<QString> &id);
    bool listFocused() const { return m_listFocused; }
    void setListFocused(bool focused);
    // A new session: nothing selected, no note, the list without the keyboard.
    void reset();
    // The shown list holds other files: what left it is no longer selected, and the preview of the old list closes.
    void listReplaced(const QStringList &order);

    void click(const QString &id, ClipSelection::Modifier modifier, int clickCount);
    void pressSpace();
    void move(int step);
    void escape();
    void showPreview(const std::optional<QString> &focus);
    bool canPreview(const QString &id) const;
    // Selects the file unless it is selected already, then previews from it.
    void preview(const QString &id);

    // The context menu of a file, built from the session as it is now, and its actions.
    QList<MenuEntry> menuEntries(const QString &id) const;
    void trigger(MenuAction action, const QString &id);
    // Includes a skipped short clip, or skips an included one; then every short clip. Only while the session is ready.
    // The switch of one clip goes through the change transition.
    void include(const Clip &clip);
    void includeAllShort();
    // The fixes of an empty to-copy list, and dropping every mark to copy a file again.
    void applyFix(NothingToCopy::Fix fix);
    void dontReoffload();
    // How the view shows a change the user made to what is copied (a clip included): the transition gets the change
    // and makes it, so that the rows can move with it. Without one, changes are made at once.
    using ChangeTransition = std::function<void(const std::function<void()> &change)>;
    void setChangeTransition(ChangeTransition transition) { m_changeTransition = std::move(transition); }
    // Makes `change` through the change transition.
    void changeShown(const std::function<void()> &change);

Q_SIGNALS:
    void selectionChanged();
    void noPreviewChanged();
    void listFocusedChanged();
    // A click in a list: the list takes the keyboard.
    void listFocusRequested();

private:
    void onPreviewMoved(const QString &id);

    ShownMediaList &m_list;
    const MediaListMarks &m_marks;
    MediaStageHost &m_host;
    ChangeTransition m_changeTransition;
    ClipsPreviewer *m_previewer = nullptr;
    ClipSelection m_selection;
    std::optional<QString> m_noPreviewID;
    bool m_listFocused = false;
    QTimer m_noPreviewTimer;
};
