#pragma once

#include "engine/TemplateToken.h"

#include <QWidget>

#include <functional>

class TokenChip;

// "Add a level" and the eight tokens a folder level is usually made of, as chips under the tree.
class TokenPalette : public QWidget
{
    Q_OBJECT

public:
    explicit TokenPalette(std::function<void(TemplateToken)> add, QWidget *parent = nullptr);

    // Date, Project, Camera, Type, Year, Month, Day, Card.
    static const QList<TemplateToken> &tokens();
    QList<TokenChip *> chips() const;
};
