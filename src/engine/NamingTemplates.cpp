/*
 * Turns pairs of folder and file template texts into parsed templates and supplies the built-in
 * ones. A preset is plain text, so it has to go through make() before the planner can use it; the
 * standard pair is parsed by that same path. The standard pair and the preset list are
 * function-local statics, built on first use and handed out by const reference.
 */
#include "engine/NamingTemplates.h"

#include <QtGlobal>

std::optional<NamingTemplates> NamingTemplates::make(const QString &folderText, const QString &fileText)
{
    const TemplateParseResult folder = NamingTemplate::parse(folderText, NamingTemplate::Kind::folder);
    if (!folder.parsed)
        return std::nullopt;
    // Reached only with a usable folder text; the issues of either parse are dropped here.
    const TemplateParseResult file = NamingTemplate::parse(fileText, NamingTemplate::Kind::file);
    if (!file.parsed)
        return std::nullopt;
    NamingTemplates pair;
    pair.folder = *folder.parsed;
    pair.file = *file.parsed;
    return pair;
}

const NamingTemplates &NamingTemplates::standard()
{
    static const NamingTemplates pair = [] {
        const std::optional<NamingTemplates> parsed =
            make(QStringLiteral("{date}/{project}"), QStringLiteral("{date}_{project}_{seq}"));
        // qFatal ends the process, so the dereference below is reached only with a parsed pair,
        // and a mistake in the two literals shows at the first call.
        if (!parsed)
            qFatal("The standard naming templates do not parse");
        return *parsed;
    }();
    return pair;
}

const QList<NamingPreset> &NamingPreset::all()
{
    static const QList<NamingPreset> presets{
        {QStringLiteral("Date / Project"), QStringLiteral("{date}/{project}"), QStringLiteral("{date}_{project}_{seq}")},
        {QStringLiteral("Project / Date / Camera"), QStringLiteral("{project}/{date}/{camera}"),
         QStringLiteral("{date}_{project}_{camera}_{seq}")},
        {QStringLiteral("Project / Type / Date"), QStringLiteral("{project}/{type}/{date}"),
         QStringLiteral("{date}_{project}_{seq}")},
        {QStringLiteral("Year / Month / Day"), QStringLiteral("{year}/{month}/{day}"),
         QStringLiteral("{date}_{project}_{seq}")},
        {QStringLiteral("Date / Project, Original Names"), QStringLiteral("{date}/{project}"),
         QStringLiteral("{original}")},
        {QStringLiteral("Flat"), QString(), QStringLiteral("{date}_{project}_{seq}")},
    };
    return presets;
}
