/*
 * Turns a drop on a tree row into a changed folder template in two steps. rule() picks, from the
 * kind of row, a function that maps the place on the row to a target: a slot between levels or a
 * position inside one. applied() then passes that target and the dragged payload to
 * FolderTemplateEditor and returns the result. With n levels, slot 0 lies before the first and
 * slot n after the last.
 */
#include "ui/destination/TemplateDrop.h"

std::optional<TemplateDrop::Rule> TemplateDrop::rule(const TreeRow &row, const QString &folderTemplate)
{
    const int n = int(FolderTemplateEditor::levels(folderTemplate).size());
    switch (row.kind) {
    case TreeRow::Kind::folder:
        if (row.depth == 0)
            return [](const TreeDropPlace &) { return toSlot(0); };
        if (row.level) {
            // Copied out so that the returned function does not refer to the row, which it may
            // outlive.
            const int level = *row.level;
            return [level](const TreeDropPlace &place) {
                switch (place.kind) {
                case TreeDropPlace::Kind::inlineAt:
                    return into(level, place.slot);
                case TreeDropPlace::Kind::above:
                    return toSlot(level);
                case TreeDropPlace::Kind::below:
                    break;
                }
                return toSlot(level + 1);
            };
        }
        // A folder row that stands for no level sends every drop to the end of the template.
        return [n](const TreeDropPlace &) { return toSlot(n); };
    case TreeRow::Kind::files:
    case TreeRow::Kind::file:
        return [n](const TreeDropPlace &) { return toSlot(n); };
    case TreeRow::Kind::ghost: {
        const int g = row.level.value_or(0);
        return [g](const TreeDropPlace &place) {
            return place.kind == TreeDropPlace::Kind::above ? toSlot(g) : toSlot(g + 1);
        };
    }
    case TreeRow::Kind::other:
    case TreeRow::Kind::otherGroup:
        break;
    }
    return std::nullopt;
}

QString TemplateDrop::applied(const FolderTemplateEditor::Payload &payload, const QString &folderTemplate) const
{
    using PK = FolderTemplateEditor::Payload::Kind;
    if (kind == Kind::inlineAt)
        return FolderTemplateEditor::dropInline(payload, level, at, folderTemplate);
    switch (payload.kind) {
    case PK::level: {
        const qint64 l = payload.level;
        // Slots are counted with the dragged level still in place, so removing it shifts later
        // ones down. Level 1 dropped at slot 3 moves to index 2; at slot 1 or 2 it stays put.
        const qint64 target = l < slot ? slot - 1 : slot;
        return target == l ? folderTemplate : FolderTemplateEditor::move(folderTemplate, l, target);
    }
    case PK::token:
        return FolderTemplateEditor::insert(payload.token, folderTemplate, slot);
    case PK::item:
        break;
    }
    return FolderTemplateEditor::extractItem(folderTemplate, payload.level, payload.item, slot);
}
