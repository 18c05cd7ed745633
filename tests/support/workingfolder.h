#pragma once

#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A fresh temporary folder as the program's working folder, for as long as
// the object lives; the previous working folder comes back afterwards.
class WorkingFolder
{
public:
    WorkingFolder()
    {
        quietDebugLog();
        previous = QDir::currentPath();
        QVERIFY(dir.isValid());
        QVERIFY(QDir::setCurrent(dir.path()));
    }
    ~WorkingFolder() { QDir::setCurrent(previous); }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

    static void quietDebugLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("bx7Category.debug=false"));
    }

    bool isValid() const { return dir.isValid(); }
    QString path() const { return dir.path(); }
    QString filePath(const QString &name) const { return dir.filePath(name); }

    // Resources/global_config.xml of the current working folder, with body
    // inside the root element.
    static void writeGlobalConfig(const QByteArray &body)
    {
        QDir().mkpath(QStringLiteral("Resources"));
        QFile file(QStringLiteral("Resources/global_config.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BallotixGlobalSettings>\n" + body +
                   "</BallotixGlobalSettings>\n");
    }
    static QByteArray sppOneMcQuestion(bool on)
    {
        return QByteArray("<Poll>\n<sppOneMcQuestion>") + (on ? "true" : "false") +
               "</sppOneMcQuestion>\n</Poll>\n";
    }

private:
    QString previous;
    QTemporaryDir dir;
};

// An empty application folder as the working folder, as at a first start:
// the global file's first read has not happened yet.
class SettingsFolder
{
public:
    static void quietDebugLog() { WorkingFolder::quietDebugLog(); }

    void enter()
    {
        folder = std::make_unique<WorkingFolder>();
        clsGlobalSettingsXml::resetFirstRead();
        variables = std::make_unique<BallotixVariables>();
    }

    void leave()
    {
        variables.reset();
        folder.reset();
    }

    QString path() const { return folder->path(); }

    std::unique_ptr<WorkingFolder> folder;
    std::unique_ptr<BallotixVariables> variables;
};

// Replaced in one go, as the program or an editor saving a copy would.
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
