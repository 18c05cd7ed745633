#pragma once

// What the log-in dialogs' tests share: a working folder with a current
// course and the LMS set-up files, the in-memory credential store, and
// drivers for the dialogs that run modally inside the code under test.

#include "core/ballotixsettings.h"
#include "core/ballotixvariables.h"
#include "core/clsglobalsettingsxml.h"
#include "core/lmsconfig.h"
#include "lmssync/lmsselectcourse.h"
#include "support/memorycredentialstore.h"
#include "support/screenshots.h"
#include "support/testfiles.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace lmssynctest {

// Screenshots go beside the test, not into the temporary working folder.
inline void keepScreenshotsBesideTest()
{
    if (!qEnvironmentVariableIsSet("BALLOTIX_SCREENSHOT_DIR"))
        qputenv("BALLOTIX_SCREENSHOT_DIR", (QDir::currentPath() + QStringLiteral("/screenshots")).toUtf8());
}

// A working folder whose "Classes/Bio" is the current course.
class Course
{
public:
    Course()
    {
        clsGlobalSettingsXml::resetFirstRead();
        QVERIFY(QDir().mkpath(QStringLiteral("Classes/Bio/SessionData")));
        path = folder.path() + QStringLiteral("/Classes/Bio");
        settings = std::make_unique<BallotixSettings>(&variables);
        QVERIFY(settings->setCurrentCoursePath(path));
    }

    // "Resources/LMS_Wizard.xml" with one set-up of these attributes.
    static void writeWizard(const QByteArray &cmsInfo, const QByteArray &cms)
    {
        QDir().mkpath(QStringLiteral("Resources"));
        QVERIFY(TestFiles::makeFile(QStringLiteral("Resources/LMS_Wizard.xml"),
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Wizard><CmsInfo " +
                                        cmsInfo + "/><CMS " + cms + "/></Wizard>\n"));
    }
    static void writeConfig(const QByteArray &attributes)
    {
        QDir().mkpath(QStringLiteral("Resources"));
        QVERIFY(TestFiles::makeFile(QStringLiteral("Resources/Config.xml"),
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ConfigSettings " +
                                        attributes + "/>\r\n"));
    }
    // The set-up as the program reads it, saved credentials included.
    static AdminWizardConfig setup(int index = 0)
    {
        LMSConfig config(QStringLiteral("./"), static_cast<BallotixSettings *>(nullptr));
        QList<AdminWizardConfig> list;
        config.getAdminWizardConfig(list);
        return list.value(index);
    }
    static QString autoLoginAttribute()
    {
        QFile file(QStringLiteral("Resources/LMS_Wizard.xml"));
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        const QString text = QString::fromUtf8(file.readAll());
        const int at = text.indexOf(QStringLiteral("AutoLogin=\""));
        return at < 0 ? QString() : text.mid(at + 11, text.indexOf(QLatin1Char('"'), at + 11) - at - 11);
    }
    QString configCsv() const
    {
        QFile file(path + QStringLiteral("/SessionData/config.csv"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    WorkingFolder folder;
    MemoryCredentialStore store;
    BallotixVariables variables;
    std::unique_ptr<BallotixSettings> settings;
    QString path;
};

// Runs act on the first visible dialog of type T that opens while it lives,
// once, passing over skip; the dialog runs modally inside the code under test.
template <typename T> class DialogDriver : public QObject
{
public:
    explicit DialogDriver(std::function<void(T *)> act, QWidget *skip = nullptr)
        : act(std::move(act)), skip(skip)
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<T *>(widget);
                if (!dialog || dialog == this->skip || !dialog->isVisible() || seen)
                    continue;
                seen = dialog;
                ++count;
                timer.stop();
                this->act(dialog);
            }
        });
        timer.start(5);
    }
    int count = 0;

private:
    std::function<void(T *)> act;
    // Guarded: a dialog made after the skipped one is gone may take its
    // address, and must not be skipped for that.
    QPointer<QWidget> skip;
    QPointer<T> seen;
    QTimer timer;
};

// Picks the list's row with this key and presses Select.
inline std::function<void(LMSSelectCourse *)> chooseKey(const QString &key)
{
    return [key](LMSSelectCourse *list) {
        auto *courses = list->findChild<QListWidget *>(QStringLiteral("lstCourse"));
        for (int row = 0; row < courses->count(); ++row)
            if (courses->item(row)->data(Qt::UserRole).toString() == key)
                courses->setCurrentRow(row);
        list->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    };
}

} // namespace lmssynctest
