#pragma once

#include "stores/Camera.h"
#include "stores/StoreFile.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QUuid>

#include <optional>
#include <set>

// The user's cameras in their order, the camera used last, and the camera last used with each card (by the card's
// volume identity), kept in "cameras.json". Read once at creation; every change writes the whole file at once.
class CameraStore : public QObject
{
    Q_OBJECT

public:
    explicit CameraStore(std::optional<QString> filePath, QList<Camera> cameras = {}, QObject *parent = nullptr);

    // ~/.local/share/Orvel/cameras.json, formed anew at each call.
    static QString defaultFilePath();

    const QList<Camera> &cameras() const { return m_cameras; }
    const std::optional<QUuid> &lastCameraID() const { return m_lastCameraID; }
    const QString &lastError() const { return m_lastError; } // empty: none

    std::optional<Camera> camera(const std::optional<QUuid> &id) const;
    std::optional<QUuid> suggestedCamera(const QString &cardIdentity) const;

    void remember(const std::optional<QUuid> &id, const QString &cardIdentity);
    Camera add(const QString &name, const QString &code);
    void rename(const QUuid &id, const QString &name);
    void setCode(const QUuid &id, const QString &code);
    void move(const std::set<qsizetype> &offsets, qsizetype destination);
    void remove(const std::set<QUuid> &ids);

Q_SIGNALS:
    void camerasChanged();
    void lastCameraIDChanged();
    void lastErrorChanged();

private:
    void load();
    void save();
    bool exists(const QUuid &id) const;
    void setCameras(QList<Camera> cameras);
    void setLastCameraID(std::optional<QUuid> id);
    void setLastError(QString error);

    QList<Camera> m_cameras;
    std::optional<QUuid> m_lastCameraID;
    QMap<QString, QUuid> m_perCard;
    QString m_lastError;
    std::optional<StoreFile> m_file;
};
