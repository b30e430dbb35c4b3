#pragma once

#include "app/onboarding/OnboardingFolderEdits.h"
#include "ui/onboarding/OnboardingPage.h"

class OnboardingLabel;
class OnboardingStore;
class QAbstractButton;
class QMenu;
class QPushButton;
class QVBoxLayout;

// The folders page: a starter, then the folder template shaped level by level from tokens, without typing. The
// selected level is the page's own state; everything else lives in the draft.
class OnboardingFoldersStep : public OnboardingPage
{
    Q_OBJECT

public:
    OnboardingFoldersStep(OnboardingStore &store, const OnboardingMetrics &metrics, bool dark,
                          QWidget *parent = nullptr);

    std::optional<int> selectedLevel() const { return m_selected; }
    QList<QAbstractButton *> starterButtons() const { return m_starters; }
    QList<QAbstractButton *> tokenButtons() const { return m_tokens; }
    QList<QWidget *> levelRows() const { return m_levelRows; }
    QPushButton *removeButton() const { return m_remove; }
    QMenu *folderMenu() const { return m_menu; }
    QString warningText() const;

    // What the rows, the context menus and the arrows do.
    void clickLevel(int index);
    void moveLevel(int index, int delta);
    void removeLevel(int index);

private:
    void apply(const OnboardingFolderEdits &edits);
    OnboardingFolderEdits current() const;
    void refresh();

    OnboardingStore &m_store;
    std::optional<int> m_selected;
    QList<QAbstractButton *> m_starters;
    QList<QAbstractButton *> m_tokens;
    QList<QWidget *> m_levelRows;
    QVBoxLayout *m_tree = nullptr;
    QPushButton *m_remove = nullptr;
    QMenu *m_menu = nullptr;
    OnboardingLabel *m_warning = nullptr;
};
