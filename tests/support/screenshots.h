#pragma once

#include <QDir>
#include <QString>
#include <QWidget>
#include <QtTest>

// Screenshots of the main states go to BALLOTIX_SCREENSHOT_DIR when the suite
// names one, otherwise to "screenshots" in the test's working folder.
inline QString screenshotFolder()
{
    const QString dir =
        qEnvironmentVariable("BALLOTIX_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots"));
    QDir().mkpath(dir);
    return dir;
}

inline void saveScreenshot(QWidget &widget, const QString &name)
{
    QVERIFY(widget.grab().save(screenshotFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
}
