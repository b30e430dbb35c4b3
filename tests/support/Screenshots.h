#pragma once

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

// Pictures for people to look at (the README's screenshots) are written only into the folder ORVEL_SCREENSHOT_DIR
// names: a test run writes nothing outside its own temporary folders. True when none was asked for or the picture was
// written there.
inline bool saveScreenshot(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ORVEL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return !image.isNull();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path))
        return false;
    std::printf("Screenshot: %s\n", qPrintable(path));
    return true;
}
