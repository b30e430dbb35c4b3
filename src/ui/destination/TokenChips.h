#pragma once

#include "engine/TemplateToken.h"

#include <QWidget>

#include <functional>

class QAbstractButton;

// Every token of the naming language as a "{name}" chip in the accent colour; a click hands the token to `insert`.
// The chips wrap into as many rows as the width needs and never take keyboard focus from the template fields.
class TokenChips : public QWidget
{
    Q_OBJECT

public:
    explicit TokenChips(std::function<void(TemplateToken)> insert, QWidget *parent = nullptr);

    QList<QAbstractButton *> chips() const;
};
