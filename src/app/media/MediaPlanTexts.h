#pragma once

#include "app/media/ListScope.h"
#include "scanning/MediaCategory.h"

#include <QList>
#include <QObject>
#include <QString>

class OffloadSession;

// The texts above the media lists: the lists on offer with their titles, the list shown, the summary at the header's
// end (where the planned files go, or how many copies went missing) and the kinds of file the plan holds, which the
// category picker offers. They are taken from the stage when it changes and from the plan it holds (never starting
// one); each signals only when it changed, so that a header is rebuilt only for other texts. Main thread only.
class MediaPlanTexts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<ScopeTitle> scopes READ scopes NOTIFY scopesChanged)
    Q_PROPERTY(ListScope shownScope READ shownScope NOTIFY shownScopeChanged)
    Q_PROPERTY(QString trailing READ trailing NOTIFY trailingChanged)
    Q_PROPERTY(QList<MediaCategory> categories READ categories NOTIFY categoriesChanged)

public:
    struct ScopeTitle
    {
        ListScope scope = ListScope::toCopy;
        QString title;

        friend bool operator==(const ScopeTitle &, const ScopeTitle &) = default;
    };

    // What the texts are made from: the session, the list the user chose and the facts of the plan held.
    struct Input
    {
        const OffloadSession *session = nullptr;
        ListScope chosen = ListScope::toCopy;
        QList<MediaCategory> planCategories;
        QString planFolderSummary;
    };

    using QObject::QObject;

    // The lists on offer in their order, each with its title ("Already Offloaded (12)").
    const QList<ScopeTitle> &scopes() const { return m_scopes; }
    ListScope shownScope() const { return m_shownScope; }
    const QString &trailing() const { return m_trailing; }
    // Empty unless the to-copy list of a session with new files is shown.
    const QList<MediaCategory> &categories() const { return m_categories; }

    void update(const Input &input);

    // The to-copy list always; the others while the session is ready and they hold files.
    static QList<ListScope> availableScopes(const OffloadSession *session);
    // The chosen list while it is on offer, else the to-copy list.
    static ListScope shownScope(const OffloadSession *session, ListScope chosen);
    static QString title(const OffloadSession *session, ListScope scope);
    static QString trailing(const OffloadSession *session, ListScope shown, const QString &planFolderSummary);

Q_SIGNALS:
    void scopesChanged();
    void shownScopeChanged();
    void trailingChanged();
    void categoriesChanged();

private:
    QList<ScopeTitle> m_scopes{{ListScope::toCopy, title(nullptr, ListScope::toCopy)}};
    ListScope m_shownScope = ListScope::toCopy;
    QString m_trailing;
    QList<MediaCategory> m_categories;
};
