#pragma once

#include "app/onboarding/OnboardingDrive.h"
#include "ui/onboarding/OnboardingPage.h"

#include <QList>

#include <functional>
#include <optional>

class DestinationStore;
class QAbstractButton;
class OnboardingLabel;
class OnboardingStore;
class QCheckBox;
class QPushButton;
class QVBoxLayout;

// The page that settles where the new preset copies to: one of the offered drives, or any folder, and what happens
// after each offload. Edits the wizard's draft only.
class OnboardingDestinationStep : public OnboardingPage
{
    Q_OBJECT

public:
    // A modal folder chooser: starting folder and message in, the chosen folder or nothing out.
    using FolderChooser =
        std::function<std::optional<QString>(const std::optional<QString> &start, const QString &message)>;

    // `drives` none: the list is still being read.
    OnboardingDestinationStep(OnboardingStore &store, const std::optional<QList<OnboardingDrive>> &drives,
                              const DestinationStore &destinations, FolderChooser chooser,
                              const OnboardingMetrics &metrics, bool dark, QWidget *parent = nullptr);

    void setDrives(const QList<OnboardingDrive> &drives);
    // Opens the folder chooser and takes the folder it gives.
    void choose();

    QList<QAbstractButton *> driveRows() const;
    QString folderText() const;
    QCheckBox *defaultCheckbox() const { return m_makeDefault; }
    OnboardingLabel *defaultNote() const { return m_defaultNote; }
    QCheckBox *ejectCheckbox() const { return m_eject; }
    QCheckBox *soundCheckbox() const { return m_sound; }

    static QString chooserMessage();
    QPushButton *chooseButton() const { return m_chooseButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildDrives();
    void refresh();

    OnboardingStore &m_store;
    std::optional<QList<OnboardingDrive>> m_drives;
    const DestinationStore &m_destinations;
    FolderChooser m_chooser;
    QVBoxLayout *m_driveList = nullptr;
    QWidget *m_folderField = nullptr;
    QPushButton *m_chooseButton = nullptr;
    QCheckBox *m_makeDefault = nullptr;
    OnboardingLabel *m_defaultNote = nullptr;
    QCheckBox *m_eject = nullptr;
    QCheckBox *m_sound = nullptr;
};
