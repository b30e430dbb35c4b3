#pragma once

#include "scanning/FileRole.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

// The user's file rules: which extensions are proxies and sidecars, and which file and folder names are never
// copied. Everything here is a pure function of names and lists.
struct FileRules
{
    QStringList proxyExtensions;   // lower case, no dot, no duplicates
    QStringList sidecarExtensions; // lower case, no dot, no duplicates
    QStringList ignorePatterns;    // trimmed, case kept, no "/", no case-insensitive duplicates

    // The rules of a new installation.
    static const FileRules &standard();

    // The role of a file by its extension; the proxy list is consulted first.
    FileRole role(QStringView nameOrPath) const;
    // Whether any ignore pattern matches `name` (one path component).
    bool isIgnored(const QString &name) const;

    // Case-insensitive. A pattern with "*" or "?" is a glob (fnmatch, no flags, so "*" also matches "/" and a
    // leading dot); otherwise it matches an equal name, or as ".ext" any longer name ending in it.
    static bool matches(const QString &name, const QString &pattern);

    // The ignore patterns prepared once, for testing many names (a whole card) against them.
    class IgnoreMatcher
    {
    public:
        explicit IgnoreMatcher(const QStringList &patterns);
        bool isIgnored(const QString &name) const;

    private:
        struct Pattern
        {
            QString folded;
            QByteArray glob; // UTF-8, set when the pattern holds "*" or "?"
            // The glob's first character when it stands for itself (ASCII, no wildcard or escape): a name that does
            // not start with it cannot match, which spares converting and matching nearly every name of a card.
            char16_t globStart = 0;
        };
        QList<Pattern> m_patterns;
    };

    static std::optional<QString> cleanExtension(const QString &typed);
    static QStringList cleanExtensions(const QStringList &typed);
    static QStringList cleanPatterns(const QStringList &typed);

    // Whether the pattern would hide typical video or photo files: the warning of the Files settings.
    static bool ignoresMainMedia(const QString &pattern);

    // The stored form: {"proxyExtensions":[…],"sidecarExtensions":[…],"ignorePatterns":[…]}. Decoding needs all
    // three keys as arrays of strings, takes the lists as stored and has no fallback of its own.
    QJsonObject toJsonObject() const;
    QByteArray toJson() const; // compact, keys in field order
    static std::optional<FileRules> fromJsonObject(const QJsonObject &object);
    static std::optional<FileRules> fromJson(const QByteArray &json);

    // Element by element, under canonical equivalence.
    friend bool operator==(const FileRules &a, const FileRules &b);
};

size_t qHash(const FileRules &rules, size_t seed = 0);
