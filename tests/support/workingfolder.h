#pragma once

#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// An empty application folder as the working folder, as at a first start:
// the global file's first read has not happened yet.
class SettingsFolder
{
public:
    static void quietDebugLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
    }

    void enter()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QVERIFY(QDir::setCurrent(dir->path()));
        clsGlobalSettingsXml::resetFirstRead();
        variables = std::make_unique<BallotixVariables>();
    }

    void leave()
    {
        QDir::setCurrent(QDir::tempPath());
        variables.reset();
        dir.reset();
    }

    QString path() const { return dir->path(); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BallotixVariables> variables;
};

// Replaced in one step, as the program or an editor saving a copy would.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
    QVERIFY(file.commit());
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
