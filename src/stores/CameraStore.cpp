/*
 * Keeps cameras, the id of the one used last and a map from card identities to camera ids, and
 * mirrors them to a JSON file. The constructor loads the file over the cameras it was given. Each
 * later edit of the list builds a changed copy, hands it to setCameras, which signals only a real
 * difference, and then calls save to write everything. The last id and the card ids are checked
 * against the list when a suggestion is made.
 */
#include "stores/CameraStore.h"

#include "stores/StoreJson.h"
#include "stores/StoreRules.h"

namespace {

const QString fileName = QStringLiteral("cameras.json");

QString readMessage(const QString &reason)
{
    return QStringLiteral("Couldn’t read the camera list: ") + reason;
}

QString saveMessage(const QString &reason)
{
    return QStringLiteral("Couldn’t save the camera list: ") + reason;
}

Expected<Camera> decodeCamera(const QJsonValue &value)
{
    if (!value.isObject())
        return Failure{QStringLiteral("A camera isn’t an object.")};
    const QJsonObject object = value.toObject();
    const auto id = StoreJson::requiredUuid(object, QStringLiteral("id"));
    if (!id)
        return id.failure();
    const auto name = StoreJson::requiredString(object, QStringLiteral("name"));
    if (!name)
        return name.failure();
    const auto code = StoreJson::requiredString(object, QStringLiteral("code"));
    if (!code)
        return code.failure();
    return Expected{Camera{*id, *name, *code}};
}

// What the file holds, read whole or not at all.
struct Contents
{
    QList<Camera> cameras;
    std::optional<QUuid> lastCamera;
    QMap<QString, QUuid> perCard;
};

Expected<Contents> decode(const QJsonObject &root)
{
    const auto list = StoreJson::requiredArray(root, QStringLiteral("cameras"));
    if (!list)
        return list.failure();
    const auto cards = StoreJson::requiredObject(root, QStringLiteral("perCard"));
    if (!cards)
        return cards.failure();
    // save leaves this key out when there is no last camera, so its absence has to pass as an
    // empty id, not as a failure.
    const auto lastCamera = StoreJson::optionalUuid(root, QStringLiteral("lastCameraID"));
    if (!lastCamera)
        return lastCamera.failure();
    Contents contents;
    contents.lastCamera = *lastCamera;
    for (const QJsonValue &value : *list) {
        const Expected<Camera> camera = decodeCamera(value);
        if (!camera)
            return camera.failure();
        contents.cameras.append(*camera);
    }
    for (auto it = cards->constBegin(); it != cards->constEnd(); ++it) {
        // A value that isn't text becomes an empty id, so it ends in the same failure as a
        // malformed UUID. Whether the id belongs to a listed camera isn't checked here.
        const auto id = it->isString() ? StoreJson::parseUuid(it->toString()) : std::nullopt;
        if (!id)
            return Failure{QStringLiteral("A card’s camera isn’t a UUID.")};
        contents.perCard.insert(it.key(), *id);
    }
    return Expected{contents};
}

} // namespace

CameraStore::CameraStore(std::optional<QString> filePath, QList<Camera> cameras, QObject *parent)
    : QObject(parent)
{
    // Without a path m_file stays empty, and load and save return at once: the store then lives in
    // memory only.
    if (filePath)
        m_file.emplace(*filePath);
    // The given cameras go in first because load replaces them only when a file exists and
    // decodes.
    setCameras(std::move(cameras));
    load();
}

QString CameraStore::defaultFilePath()
{
    return StoreFile::defaultPath(fileName);
}

std::optional<Camera> CameraStore::camera(const std::optional<QUuid> &id) const
{
    if (!id)
        return std::nullopt;
    for (const Camera &camera : m_cameras) {
        if (camera.id == *id)
            return camera;
    }
    return std::nullopt;
}

bool CameraStore::exists(const QUuid &id) const
{
    return camera(id).has_value();
}

// The card's own camera wins over the one used last, and either is offered only if it is in the
// list. With the card mapped to an unlisted camera X and the last camera Y listed, the answer is
// Y.
std::optional<QUuid> CameraStore::suggestedCamera(const QString &cardIdentity) const
{
    const auto it = m_perCard.constFind(cardIdentity);
    if (it != m_perCard.constEnd() && exists(*it))
        return *it;
    if (m_lastCameraID && exists(*m_lastCameraID))
        return m_lastCameraID;
    return std::nullopt;
}

void CameraStore::remember(const std::optional<QUuid> &id, const QString &cardIdentity)
{
    if (!id || !exists(*id))
        return;
    // The write is skipped only when the id is already both the last camera and this card's; if
    // just one of them matches, both are set and saved.
    const auto it = m_perCard.constFind(cardIdentity);
    if (m_lastCameraID == id && it != m_perCard.constEnd() && *it == *id)
        return;
    setLastCameraID(id);
    m_perCard.insert(cardIdentity, *id);
    save();
}

// Returns the camera as stored; its name may differ from the one passed in, so callers should use
// the result.
Camera CameraStore::add(const QString &name, const QString &code)
{
    const QString unique = StoreRules::uniqueName(name, [this](const QString &candidate) {
        return std::any_of(m_cameras.cbegin(), m_cameras.cend(),
                           [&](const Camera &c) { return StoreRules::namesClash(c.name, candidate); });
    });
    const Camera camera{QUuid::createUuid(), unique, code};
    // The edit goes to a copy because setCameras compares it with m_cameras; changed in place, the
    // two would be equal and camerasChanged would not be emitted.
    QList<Camera> cameras = m_cameras;
    cameras.append(camera);
    setCameras(std::move(cameras));
    save();
    return camera;
}

void CameraStore::rename(const QUuid &id, const QString &name)
{
    // When withMember yields nothing, there is neither a signal nor a write.
    if (auto edited = StoreRules::withMember(m_cameras, id, &Camera::name, name)) {
        setCameras(std::move(*edited));
        save();
    }
}

void CameraStore::setCode(const QUuid &id, const QString &code)
{
    if (auto edited = StoreRules::withMember(m_cameras, id, &Camera::code, code)) {
        setCameras(std::move(*edited));
        save();
    }
}

void CameraStore::move(const std::set<qsizetype> &offsets, qsizetype destination)
{
    // The file is written even if the order comes out the same; only the signal depends on a
    // difference.
    setCameras(StoreRules::moveByOffsets(m_cameras, offsets, destination));
    save();
}

void CameraStore::remove(const std::set<QUuid> &ids)
{
    if (ids.empty())
        return;
    QList<Camera> cameras = m_cameras;
    cameras.removeIf([&](const Camera &c) { return ids.count(c.id) > 0; });
    setCameras(std::move(cameras));
    // References to removed cameras go too. If the removed camera was the last one and two cards
    // map to it, the last id and both card entries are cleared before the single write.
    if (m_lastCameraID && ids.count(*m_lastCameraID))
        setLastCameraID(std::nullopt);
    m_perCard.removeIf([&](const auto &entry) { return ids.count(entry.value()) > 0; });
    save();
}

void CameraStore::load()
{
    if (!m_file || !m_file->exists())
        return;
    const Expected<QJsonObject> root = m_file->read();
    if (!root) {
        setLastError(readMessage(root.error()));
        return;
    }
    const Expected<Contents> contents = decode(*root);
    if (!contents) {
        // The JSON was read but its content did not decode, which only this class can tell, so
        // m_file is informed. The cameras given to the constructor stay.
        m_file->markUnreadable();
        setLastError(readMessage(contents.error()));
        return;
    }
    setCameras(contents->cameras);
    setLastCameraID(contents->lastCamera);
    m_perCard = contents->perCard;
}

void CameraStore::save()
{
    if (!m_file)
        return;
    QJsonArray list;
    for (const Camera &camera : m_cameras) {
        list.append(QJsonObject{{QStringLiteral("id"), StoreJson::uuidText(camera.id)},
                                {QStringLiteral("name"), camera.name},
                                {QStringLiteral("code"), camera.code}});
    }
    QJsonObject cards;
    for (auto it = m_perCard.constBegin(); it != m_perCard.constEnd(); ++it)
        cards.insert(it.key(), StoreJson::uuidText(it.value()));
    QJsonObject root{{QStringLiteral("cameras"), list}, {QStringLiteral("perCard"), cards}};
    if (m_lastCameraID)
        root.insert(QStringLiteral("lastCameraID"), StoreJson::uuidText(*m_lastCameraID));
    // A successful write also clears an earlier message, including one left by load.
    if (const Expected<void> saved = m_file->write(root); !saved)
        setLastError(saveMessage(saved.error()));
    else
        setLastError(QString());
}

void CameraStore::setCameras(QList<Camera> cameras)
{
    if (cameras == m_cameras)
        return;
    m_cameras = std::move(cameras);
    Q_EMIT camerasChanged();
}

void CameraStore::setLastCameraID(std::optional<QUuid> id)
{
    if (id == m_lastCameraID)
        return;
    m_lastCameraID = id;
    Q_EMIT lastCameraIDChanged();
}

void CameraStore::setLastError(QString error)
{
    if (error == m_lastError)
        return;
    m_lastError = std::move(error);
    Q_EMIT lastErrorChanged();
}
