#include "core/ballotixvariables.h"
#include "shell/startwindow/aboutapp.h"
#include "shell/startwindow/splash.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTextDocument>
#include <QtTest>

class TestAboutApp : public QObject
{
    Q_OBJECT
private slots:
    void texts()
    {
        BallotixVariables variables;
        AboutApp about(&variables);
        QCOMPARE(about.windowTitle(), QStringLiteral("About Ballotix Vintaro"));
        // The pattern leaves only the platform word open and captures it for the comparison below.
        // Version and build are fixed here, so this line has to change along with them.
        const QRegularExpression product(
            QStringLiteral("^Ballotix Vintaro for (\\w+)\\nVersion 7\\.28\\.0, Build 133$"));
        const QRegularExpressionMatch match = product.match(about.productLabel()->text());
        QVERIFY2(match.hasMatch(), qPrintable(about.productLabel()->text()));
        // The platform this build runs on, not the one the constants name.
        QCOMPARE(match.captured(1), AboutApp::platformName());
        QCOMPARE(about.webSiteLabel()->text(),
                 QStringLiteral("<a href='https://www.orvelle.example'>www.orvelle.example</a>"));
        QVERIFY(about.webSiteLabel()->openExternalLinks());
        QCOMPARE(about.copyrightLabel()->text(),
                 QStringLiteral("Copyright \u00a9 2012-2023 Orvelle. All rights reserved."));
        QCOMPARE(about.size(), QSize(380, 195));
        // Equal minimum and maximum sizes mean that the user cannot resize the box.
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QVERIFY(!about.parentWidget());
        // The whole product line fits its label.
        QVERIFY(about.productLabel()->width() >= about.productLabel()->sizeHint().width());
        auto *logo = about.findChild<QSvgWidget *>();
        QVERIFY(logo);
        // The widget exists even when its image failed to load, so the renderer is asked
        // separately.
        QVERIFY(logo->renderer()->isValid());
        QCOMPARE(logo->pos(), QPoint(40, 18));

        const QString before = about.productLabel()->text() + about.webSiteLabel()->text() +
                               about.copyrightLabel()->text() + about.windowTitle();
        // No translator is installed, so handling the event must reproduce the same texts. A
        // handler that appended to a label or lost its values would show up here. sendEvent()
        // delivers at once, so no event loop is needed.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&about, &change);
        QCOMPARE(about.productLabel()->text() + about.webSiteLabel()->text() +
                     about.copyrightLabel()->text() + about.windowTitle(),
                 before);

        const QString folder =
            qEnvironmentVariable("BALLOTIX_SCREENSHOT_DIR",
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
        QVERIFY(QDir().mkpath(folder));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY(about.grab().save(folder + QStringLiteral("/about-box.png")));
    }

    // The splash and the About box show one and the same copyright line.
    void splashSharesTheCopyright()
    {
        BallotixVariables variables;
        AboutApp about(&variables);
        Splash splash(&variables, QPixmap(QStringLiteral(":/resources/Icons/splash_screen.png")), 'T');
        splash.displaySplash();
        QTextDocument shown;
        // The splash label holds markup, so it is reduced to plain text before it is compared with
        // the About box label, which is read as it stands.
        shown.setHtml(splash.labelText(3));
        QCOMPARE(shown.toPlainText(), about.copyrightLabel()->text());
        splash.close();
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestAboutApp)
#include "tst_aboutapp.moc"
