#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

// One camera of the user: its `code` fills the {camera} token, its `name` stands in when the code is empty.
struct Camera
{
    QUuid id;
    QString name;
    QString code;

    friend bool operator==(const Camera &, const Camera &) = default;
};

inline size_t qHash(const Camera &camera, size_t seed = 0)
{
    return qHashMulti(seed, camera.id, camera.name, camera.code);
}
