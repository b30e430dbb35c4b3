#include "engine/TemplateRenderer.h"

#include "platform/Text.h"
#include "scanning/FileName.h"
#include "scanning/MediaCategory.h"
#include "scanning/NameRules.h"
#include "scanning/PartialSuffix.h"

#include <QLocale>
#include <QTimeZone>

namespace TemplateRenderer {

namespace {

// Room left after a finished name, in UTF-8 bytes, so that an extension, a "_2" and the partial suffix still fit
// in the 255 bytes most file systems allow.
constexpr qsizetype maxNameBytes = 220;

// The zone current when names were first rendered: every name of a run of the program uses the same one, so that a
// zone change in the middle of an offload cannot split one day's files into two folders.
const QTimeZone &namingZone()
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

QString format(const QDateTime &date, const QString &pattern)
{
    const QDateTime local = namingZone().isValid() ? date.toTimeZone(namingZone()) : date.toLocalTime();
    return QLocale::c().toString(local, pattern);
}

QDateTime dateFor(const Clip &file, const std::optional<QDateTime> &date)
{
    for (const std::optional<QDateTime> &candidate : {date, file.creationDate, file.modificationDate}) {
        if (candidate && candidate->isValid())
            return *candidate;
    }
    return QDateTime::currentDateTimeUtc();
}

QString typeName(const Clip &file)
{
    return MediaCategory::title(MediaCategory::classify(FileName::extension(file.url)));
}

// A token's value before it is made safe. The seq token renders nothing here: numbers are added by FileStem.
QString rawValue(const TemplatePart &part, const Clip &file, const NamingContext &context, const QDateTime &date)
{
    switch (part.token) {
    case TemplateToken::project:
        return context.project;
    case TemplateToken::camera:
        return context.camera;
    case TemplateToken::card:
        return context.card;
    case TemplateToken::date:
        return format(date, QStringLiteral("yyyy-MM-dd"));
    case TemplateToken::year:
        return format(date, QStringLiteral("yyyy"));
    case TemplateToken::month:
        return format(date, QStringLiteral("MM"));
    case TemplateToken::day:
        return format(date, QStringLiteral("dd"));
    case TemplateToken::time:
        return format(date, QStringLiteral("HHmmss"));
    case TemplateToken::type:
        return typeName(file);
    case TemplateToken::original:
        return NameRules::safeComponent(FileName::stem(file.url).toString());
    case TemplateToken::ext:
        return Text::lowercased(FileName::extension(file.url).toString());
    case TemplateToken::seq:
        break;
    }
    return QString();
}

QString value(const TemplatePart &part, const Clip &file, const NamingContext &context, const QDateTime &date)
{
    if (part.isLiteral())
        return part.text;
    return NameRules::safeComponent(rawValue(part, file, context, date));
}

// Plain concatenation: file names keep every joiner, so an empty value leaves two of them side by side.
QString render(TemplateLevel::const_iterator begin, TemplateLevel::const_iterator end, const Clip &file,
               const NamingContext &context, const QDateTime &date)
{
    QString text;
    for (auto it = begin; it != end; ++it)
        text += value(*it, file, context, date);
    return text;
}

bool isJoiner(const QString &literal)
{
    return !literal.isEmpty()
           && std::all_of(literal.cbegin(), literal.cend(), [](QChar c) { return joiners().contains(c); });
}

bool breaksFixedRun(const TemplatePart &part)
{
    for (TemplateToken token : {TemplateToken::time, TemplateToken::type, TemplateToken::original,
                                TemplateToken::seq, TemplateToken::ext}) {
        if (part.is(token))
            return true;
    }
    return false;
}

QString cutToBytes(const QString &name)
{
    if (name.toUtf8().size() <= maxNameBytes)
        return name;
    QString cut;
    qsizetype bytes = 0;
    for (const QString &character : Text::graphemes(name)) {
        bytes += character.toUtf8().size();
        if (bytes > maxNameBytes)
            break;
        cut += character;
    }
    return cut;
}

// A finished name must never look like a copy in progress: the name book and the copier take a name that ends in a
// partial suffix for the unfinished copy of the name before it. Its "-" becomes "_" (case-blind, case kept).
QString notLikeAPartial(QString name)
{
    for (const QLatin1String suffix : {PartialSuffix::current, PartialSuffix::legacy}) {
        if (name.endsWith(suffix, Qt::CaseInsensitive)) {
            name[name.size() - suffix.size() + suffix.indexOf(u'-')] = u'_';
            break;
        }
    }
    return name;
}

} // namespace

const QString &joiners()
{
    static const QString characters = QStringLiteral("_- ");
    return characters;
}

QString sequenceText(qint64 sequence, int padding)
{
    const QString digits = QString::number(sequence);
    if (sequence < 0)
        return u'-' + digits.mid(1).rightJustified(padding, u'0');
    return digits.rightJustified(padding, u'0');
}

QString FileStem::name(std::optional<qint64> sequence) const
{
    if (!sequence || !padding)
        return finish(before + after);
    return finish(before + sequenceText(*sequence, *padding) + after);
}

QString renderLevel(const TemplateLevel &parts, const Clip &file, const NamingContext &context,
                    const std::optional<QDateTime> &date)
{
    struct Piece
    {
        QString text;
        bool emptyToken = false;
        bool joiner = false;
    };
    const QDateTime when = dateFor(file, date);
    QList<Piece> pieces;
    for (const TemplatePart &part : parts) {
        if (part.isLiteral()) {
            pieces.append({part.text, false, isJoiner(part.text)});
        } else {
            const QString text = value(part, file, context, when);
            pieces.append({text, text.isEmpty(), false});
        }
    }

    QList<bool> dropped(pieces.size(), false);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (!pieces.at(i).emptyToken)
            continue;
        // Prefer the joiner before the empty value, but only when text remains before that joiner: a leading
        // empty value takes the joiner after it instead.
        qsizetype j = i - 1;
        while (j >= 0 && dropped.at(j))
            --j;
        if (j >= 0 && pieces.at(j).joiner) {
            bool textBefore = false;
            for (qsizetype k = 0; k < j && !textBefore; ++k)
                textBefore = !dropped.at(k) && !pieces.at(k).text.isEmpty();
            if (textBefore) {
                dropped[j] = true;
                continue;
            }
        }
        if (i + 1 < pieces.size() && pieces.at(i + 1).joiner)
            dropped[i + 1] = true;
    }

    QString text;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (!dropped.at(i))
            text += pieces.at(i).text;
    }
    return text;
}

FileStem fileStem(const NamingTemplate &fileTemplate, const Clip &file, const NamingContext &context,
                  const std::optional<QDateTime> &date)
{
    const QDateTime when = dateFor(file, date);
    const TemplateLevel parts = fileTemplate.components.isEmpty() ? TemplateLevel() : fileTemplate.components.front();
    const auto seq = std::find_if(parts.cbegin(), parts.cend(),
                                  [](const TemplatePart &p) { return p.is(TemplateToken::seq); });
    FileStem stem;
    if (seq == parts.cend()) {
        stem.before = render(parts.cbegin(), parts.cend(), file, context, when);
        return stem;
    }
    stem.before = render(parts.cbegin(), seq, file, context, when);
    stem.padding = seq->padding.value_or(4);
    const auto fixedEnd = std::find_if(seq + 1, parts.cend(), breaksFixedRun);
    stem.fixedAfter = render(seq + 1, fixedEnd, file, context, when);
    stem.after = render(seq + 1, parts.cend(), file, context, when);
    stem.afterIsFixed = fixedEnd == parts.cend();
    return stem;
}

QString finish(const QString &name)
{
    const QString safe = cutToBytes(Text::leftGraphemes(NameRules::safeComponent(name), maxNameLength));
    return safe.isEmpty() ? QStringLiteral("Untitled") : notLikeAPartial(safe);
}

QString finishExtension(const QString &ext)
{
    return ext.isEmpty() ? ext : notLikeAPartial(u'.' + ext).mid(1);
}

} // namespace TemplateRenderer
