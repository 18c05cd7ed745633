#pragma once

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The working folder of a file-reader fuzzer: a temporary folder made the
// program's working folder for the whole run, with a course folder in it.
// The readers' logs stay quiet, so a long run does not fill the disk.
//
// Made in LLVMFuzzerInitialize, which libFuzzer calls before it reads its
// arguments: the corpus folders and files given are made absolute, and
// findings go to the folder the fuzzer was started in unless
// -artifact_prefix says otherwise, so neither lands in the temporary folder.
class FuzzFolder
{
public:
    // The folder and the application object for the whole run, with a
    // plain "global_config.xml"; from LLVMFuzzerInitialize.
    static FuzzFolder &start(int *argc, char ***argv)
    {
        static FuzzFolder folder(argc, argv);
        static QApplication app(*argc, *argv);
        write(QStringLiteral("Resources/global_config.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BallotixGlobalSettings/>\n");
        return folder;
    }

    FuzzFolder(int *argc, char ***argv)
    {
        anchorArguments(argc, argv);
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
        if (!dir.isValid() || !QDir::setCurrent(dir.path()))
            abort();
        coursePath = dir.path() + QStringLiteral("/Classes/Course");
        QDir().mkpath(coursePath + QStringLiteral("/SessionData"));
        QDir().mkpath(QStringLiteral("Resources"));
        // The error log takes every entry unfiltered.
        QFile::link(QStringLiteral("/dev/null"), QStringLiteral("errorlog.txt"));
    }

    static QByteArray bytes(const uint8_t *data, size_t size)
    {
        return QByteArray(reinterpret_cast<const char *>(data), int(size));
    }

    static void write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            abort();
    }

    QString sessionData() const { return coursePath + QStringLiteral("/SessionData"); }

    QTemporaryDir dir;
    QString coursePath;

private:
    static void anchorArguments(int *argc, char ***argv)
    {
        static std::vector<std::string> texts;
        static std::vector<char *> pointers;
        const QDir start = QDir::current();
        bool artifacts = false;
        for (int i = 0; i < *argc; ++i) {
            std::string arg = (*argv)[i];
            if (i > 0 && !arg.empty() && arg[0] != '-')
                arg = start.absoluteFilePath(QString::fromStdString(arg)).toStdString();
            artifacts = artifacts || arg.rfind("-artifact_prefix=", 0) == 0;
            texts.push_back(arg);
        }
        if (!artifacts)
            texts.push_back("-artifact_prefix=" + start.absolutePath().toStdString() + "/");
        for (std::string &text : texts)
            pointers.push_back(&text[0]);
        pointers.push_back(nullptr);
        *argc = int(texts.size());
        *argv = pointers.data();
    }
};

// The settings model over the fuzzer's working folder, made after start().
struct FuzzSettings
{
    BallotixVariables variables;
    BallotixSettings settings{&variables};
};
