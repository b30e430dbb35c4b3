#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class Chip;
class QLabel;
class QLineEdit;
class QPushButton;

// A short list of texts as removable chips above an entry field with "Add". Each typed entry goes through the
// owner's clean function, which normalises or refuses it; refused text gets one line of explanation and stays in the
// field, an entry the list holds in any letter case is dropped silently, anything else is appended. Every change is
// one write of the whole list through the owner's function; the editor keeps no copy of the list. Chips that join or
// leave the list once it shows come and go with their own motion (see Chip).
class EditableList : public QWidget
{
    Q_OBJECT

public:
    using Read = std::function<QStringList()>;
    using Write = std::function<void(const QStringList &)>;
    using Clean = std::function<std::optional<QString>(const QString &)>;
    using Warning = std::function<std::optional<QString>(const QString &)>;

    EditableList(Read read, Write write, const QString &prompt, const QString &prefix, Clean clean,
                 Warning warning = {}, QWidget *parent = nullptr);

    // Shows the owner's list as it is now.
    void refresh();
    void add();
    void remove(const QString &entry);

    QLineEdit *field() const { return m_field; }
    QPushButton *addButton() const { return m_add; }
    QLabel *refusal() const { return m_refusal; }
    QLabel *none() const { return m_none; }
    QList<Chip *> chips() const;
    // Chips of entries that went, still on their way out.
    QList<Chip *> leavingChips() const { return m_leaving; }

private:
    Read m_read;
    Write m_write;
    QString m_prefix;
    Clean m_clean;
    Warning m_warning;
    QWidget *m_chips;
    QLabel *m_none;
    QLineEdit *m_field;
    QPushButton *m_add;
    QLabel *m_refusal;
    QList<Chip *> m_leaving;
    bool m_refreshed = false;
};
