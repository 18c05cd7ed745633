#pragma once

#include "polling/toolbarfixture.h"
#include "shell/settings/settingswidget.h"
#include "shell/startwindow/icourserenamer.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <memory>

// The first line where two course files differ, for a readable failure.
inline QByteArray firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    for (int i = 0; i < qMax(a.size(), e.size()); ++i) {
        if (a.value(i) != e.value(i))
            return "line " + QByteArray::number(i + 1) + ": " + a.value(i).trimmed() + " instead of " +
                   e.value(i).trimmed();
    }
    return QByteArray();
}

// The start window's side of a rename, on the real "Classes" folder.
class ClassesFolderRenamer : public ICourseRenamer
{
public:
    int safeRename(const QString &oldName, const QString &newName) override
    {
        QDir classes(QStringLiteral("Classes"));
        if (classes.exists(newName) && oldName.compare(newName, Qt::CaseInsensitive) != 0)
            return -2;
        return classes.rename(oldName, newName) ? 0 : -1;
    }
    int renameCourseInCourseList(const QString &oldName, const QString &newName) override
    {
        listRenames << oldName + QStringLiteral(" -> ") + newName;
        return 0;
    }

    QStringList listRenames;
};

// Answers every message box that opens, keeping "title|text|informative".
// Boxes run modally inside the code under test, so they are looked for from
// the event loop they run.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (box && box->isVisible()) {
                    seen << box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|') +
                                box->informativeText();
                    box->done(QMessageBox::Ok);
                }
            }
        });
        timer.start(5);
    }

    QStringList seen;

private:
    QTimer timer;
};

// A course "Physics" in a fresh working folder, its settings model, the
// floating toolbar and the settings dialog over them, built the way start-up
// builds them. lines are "config.csv" lines the course starts with.
struct SettingsRig
{
    explicit SettingsRig(const QByteArray &lines = QByteArray(), bool mobileTab = false,
                         bool withCourse = true)
    {
        settings = toolbar.folder.settings.get();
        if (withCourse) {
            coursePath = QDir::current().absoluteFilePath(QStringLiteral("Classes/Physics"));
            QDir().mkpath(coursePath + QStringLiteral("/SessionData"));
            if (!lines.isEmpty())
                writeFile(configPath(), lines);
            settings->setCurrentCoursePath(coursePath);
        }
        settings->setMobileTab(mobileTab);
        dialog =
            std::make_unique<SettingsWidget>(settings, &toolbar.demographics, toolbar.folder.variables.get(),
                                             &renamer, nullptr, nullptr, nullptr, toolbar.toolbar.get());
    }

    QString configPath() const { return coursePath + QStringLiteral("/SessionData/config.csv"); }
    QByteArray config() const { return readFile(configPath()); }

    template <typename T> T *find(const QString &name) const
    {
        T *child = dialog->findChild<T *>(name);
        if (!child)
            qWarning() << "no child" << name;
        return child;
    }

    ToolbarRig toolbar;
    BallotixSettings *settings = nullptr;
    ClassesFolderRenamer renamer;
    QString coursePath;
    std::unique_ptr<SettingsWidget> dialog;
};
