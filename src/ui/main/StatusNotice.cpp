/*
 * Mirrors the model's status line in a label, reading it once at construction and again on each
 * change signal.
 */
#include "ui/main/StatusNotice.h"

#include "app/MainWindowModel.h"

#include "ui/theme/Announcement.h"

StatusNotice::StatusNotice(const MainWindowModel &model, QWidget *parent) : QLabel(parent), m_model(model)
{
    setObjectName(QStringLiteral("statusNotice"));
    // Keeps names with angle brackets or other markup literal, where QLabel would otherwise guess
    // rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
    setContentsMargins(20, 4, 20, 6);
    setAccessibleDescription(QStringLiteral("Status"));
    connect(&m_model, &MainWindowModel::statusLineChanged, this, &StatusNotice::refresh);
    refresh();
}

void StatusNotice::refresh()
{
    const QString text = m_model.statusLine();
    setText(text);
    setAccessibleName(text);
    // An empty line hides the label, and nothing is announced.
    setVisible(!text.isEmpty());
    if (text.isEmpty())
        return;
    // Heard without moving the focus: the user goes on where they were.
    Announcement::polite(this, text);
}
