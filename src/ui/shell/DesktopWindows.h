#pragma once

#include "app/AppWindows.h"
#include "ui/shell/WindowAccess.h"

#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractButton;

class CompletionSound;

// What the application model asks of the windows, done with real windows: confirmations as message boxes on the main
// window, the folder chooser, the chime after a clean offload. Main thread only.
class DesktopWindows : public AppWindows
{
public:
    explicit DesktopWindows(WindowAccess &access);
    ~DesktopWindows() override;

    bool isApplicationActive() const override;
    bool hasVisibleMainWindow() const override;
    void showMainWindow(bool activate) override;

    // Window-modal on the visible main window, else on the active window, else application-modal on its own. Never
    // blocks: `answer` runs when the box closes, true only for the confirming button.
    void confirm(const Confirmation &confirmation, std::function<void(bool confirmed)> answer) override;
    void withdraw(const Confirmation &confirmation) override;
    // An information box on the main window (else the active window, else on its own), never blocking.
    void tell(const QString &sentence) override;
    std::optional<QString> chooseFolder(const std::optional<QString> &start, const QString &message) override;

    // The media stage's thumbnails and preview arrive with the main window's stages; until then nothing is loaded,
    // so there is nothing to let go of.
    void cancelThumbnails() override
    {
        if (thumbnailCanceller)
            thumbnailCanceller();
    }
    void closePreview() override
    {
        if (previewCloser)
            previewCloser();
    }
    // What the main window's stages give for the two above; none until they are in place.
    std::function<void()> thumbnailCanceller;
    std::function<void()> previewCloser;

    void playSuccessSound() override;
    // Palettes and appearance belong to the theme; until it is in place the platform's look stays.
    void applyAppearance(AppAppearance) override {}

    // The box of the newest confirmation while it is open (for tests).
    QMessageBox *openConfirmation() const { return m_confirmation; }
    // The box of the newest sentence told while it is open (for tests).
    QMessageBox *openNotice() const { return m_notice; }

    // The box for `confirmation` and the button that confirms it; not shown.
    struct Question
    {
        QMessageBox *box = nullptr;
        QAbstractButton *confirmButton = nullptr;
    };
    static Question makeQuestion(const Confirmation &confirmation, QWidget *parent);

private:
    WindowAccess &m_access;
    QPointer<QMessageBox> m_confirmation;
    Confirmation m_asked; // what m_confirmation asks
    QPointer<QMessageBox> m_notice;
    std::unique_ptr<CompletionSound> m_chime;
};
