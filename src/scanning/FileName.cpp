/*
 * Splits paths by searching backwards for the last slash and then the last dot; each result is a
 * view into the caller's text, which must outlive it.
 */
#include "scanning/FileName.h"

namespace FileName {

QStringView lastComponent(QStringView path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QStringView extension(QStringView path)
{
    const QStringView name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : name.mid(dot + 1);
}

QStringView stem(QStringView path)
{
    const QStringView name = lastComponent(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot + 1 == name.size())
        return name;
    return name.left(dot);
}

} // namespace FileName
