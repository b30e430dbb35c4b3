#include "ui/shell/DesktopWindows.h"

#include "ui/main/CompletionSound.h"
#include "ui/main/FormatAlert.h"
#include "ui/main/ReoffloadAlert.h"
#include "ui/shell/AppResources.h"
#include "ui/shell/PlainMessageBox.h"
#include "ui/settings/FolderDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

DesktopWindows::DesktopWindows(WindowAccess &access) : m_access(access)
{
}

DesktopWindows::~DesktopWindows() = default;

bool DesktopWindows::isApplicationActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool DesktopWindows::hasVisibleMainWindow() const
{
    const QWidget *main = WindowAccess::window();
    return main && !main->isMinimized();
}

void DesktopWindows::showMainWindow(bool activate)
{
    m_access.show(activate);
}

DesktopWindows::Question DesktopWindows::makeQuestion(const Confirmation &confirmation, QWidget *parent)
{
    Question question;
    switch (confirmation.kind) {
    case Confirmation::format: {
        const FormatAlert::Question format =
            FormatAlert::make(confirmation.cardName, confirmation.readiness.value_or(FormatReadiness{}),
                              confirmation.shortClipLimit, parent);
        question.box = format.box;
        question.confirmButton = format.formatButton;
        break;
    }
    case Confirmation::reoffloadEverything: {
        const AlertText text = ReoffloadAlert::everythingText(confirmation.cardName, confirmation.count);
        question.box = PlainMessageBox::create(QMessageBox::Warning, text.title, text.message, parent);
        QPushButton *everything =
            question.box->addButton(QStringLiteral("Re-offload Everything"), QMessageBox::AcceptRole);
        QPushButton *cancel = question.box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        question.box->setDefaultButton(everything);
        question.box->setEscapeButton(cancel);
        question.confirmButton = everything;
        break;
    }
    case Confirmation::forgetHistory: {
        const AlertText text = ReoffloadAlert::forgetText(confirmation.cardName, confirmation.count,
                                                             confirmation.readyToFormat, confirmation.changed);
        question.box = PlainMessageBox::create(QMessageBox::Warning, text.title, text.message, parent);
        QPushButton *cancel = question.box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        QPushButton *forget = question.box->addButton(QStringLiteral("Forget History"), QMessageBox::DestructiveRole);
        forget->setAutoDefault(false);
        question.box->setDefaultButton(cancel);
        question.box->setEscapeButton(cancel);
        question.confirmButton = forget;
        break;
    }
    }
    return question;
}

void DesktopWindows::confirm(const Confirmation &confirmation, std::function<void(bool)> answer)
{
    QWidget *parent = WindowAccess::window();
    if (!parent)
        parent = QApplication::activeWindow();
    const Question question = makeQuestion(confirmation, parent);
    QObject::connect(question.box, &QMessageBox::finished, question.box,
                     [box = question.box, confirming = question.confirmButton, answer = std::move(answer)] {
                         answer(box->clickedButton() == confirming);
                     });
    m_confirmation = question.box;
    m_asked = confirmation;
    if (parent) {
        question.box->open(); // window-modal
    } else {
        question.box->setWindowModality(Qt::ApplicationModal);
        question.box->show();
    }
}

void DesktopWindows::withdraw(const Confirmation &confirmation)
{
    // Closed as Escape closes it: the answer is the cancelling one.
    if (m_confirmation && m_asked == confirmation)
        m_confirmation->reject();
}

void DesktopWindows::tell(const QString &sentence)
{
    QWidget *parent = WindowAccess::window();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox *box = PlainMessageBox::create(QMessageBox::Information, sentence, QString(), parent);
    box->setStandardButtons(QMessageBox::Ok);
    m_notice = box;
    if (parent) {
        box->open();
    } else {
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
    }
}

std::optional<QString> DesktopWindows::chooseFolder(const std::optional<QString> &start, const QString &message)
{
    QWidget *parent = WindowAccess::window();
    return FolderDialog::choose(parent ? parent : QApplication::activeWindow(), start, message);
}

void DesktopWindows::playSuccessSound()
{
    // Made on first use: the audio back end starts only for someone who asked for the chime. Without an audio device
    // it stays silent.
    if (!m_chime)
        m_chime = std::make_unique<CompletionSound>();
    m_chime->play();
}
