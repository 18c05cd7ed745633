/*
 * Checks the two dialogs shown when an update or a restore fails: their texts and frame, then what
 * exec() returns for each way out. Links opened with https go to one UrlRecorder instead of a
 * browser, from initTestCase() until cleanupTestCase(), and init() empties it so that each data
 * row counts its own. warning() and critical() only show their dialog, while answers() runs it
 * modally and presses a button from a timer.
 */
#include "core/ballotixvariables.h"
#include "support/screenshots.h"
#include "updater/updatefailcritical.h"
#include "updater/updatefailwarning.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// QDesktopServices calls open() by its name through the meta-object, so it has to stay a slot
// taking one QUrl.
class UrlRecorder : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &url) { opened << url; }

public:
    QList<QUrl> opened;
};

class TestFailDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Just the https scheme is redirected, so the web site address the dialogs open has to use it
    // to be recorded.
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    void init() { recorder.opened.clear(); }

    void warning()
    {
        BallotixVariables variables;
        UpdateFailWarning dialog(&variables);
        QCOMPARE(dialog.objectName(), QStringLiteral("UpdateFailWarning"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Update error"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_warnBold"))->text(),
                 QStringLiteral("An error occurred during the update process."));
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("label_warnBold"))->font().bold());
        QCOMPARE(
            dialog.findChild<QLabel *>(QStringLiteral("label_warn"))->text(),
            QStringLiteral("You can choose to try again to update, cancel updating, or quit and download "
                           "Ballotix Vintaro manually."));
        checkFrame(dialog, {QStringLiteral("Try Again"), QStringLiteral("Cancel"),
                            QStringLiteral("Download Manually")});
        // show() returns at once even for a modal dialog, so the picture can be taken without an
        // event loop to end.
        dialog.show();
        saveScreenshot(dialog, QStringLiteral("update-fail-warning"));
    }

    void critical()
    {
        BallotixVariables variables;
        UpdateFailCritical dialog(&variables);
        QCOMPARE(dialog.objectName(), QStringLiteral("UpdateFailCritical"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Restore error"));
        auto *bold = dialog.findChild<QLabel *>(QStringLiteral("label_failBold"));
        QCOMPARE(bold->text(),
                 QStringLiteral("An error occurred while restoring Ballotix Vintaro to a previous version."));
        QVERIFY(bold->font().bold());
        QVERIFY(bold->wordWrap());
        // One arg() call fills in both places, so a percent sequence inside the address is not
        // taken for a placeholder.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_fail"))->text(),
                 QStringLiteral(
                     "You can choose to try restore again or quit and manually download Ballotix Vintaro "
                     "from <a href='%1'>%2</a>.")
                     .arg(variables.webSiteUrl, variables.webSiteHost));
        checkFrame(dialog, {QStringLiteral("Try restore again"), QStringLiteral("Download Manually")});
        dialog.show();
        saveScreenshot(dialog, QStringLiteral("update-fail-critical"));
    }

    // An empty button text stands for closing the window. Cancel and Download Manually both give
    // Rejected, so the number of opened links is what tells them apart.
    void answers_data()
    {
        QTest::addColumn<bool>("critical");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("opened");
        QTest::newRow("warning, Try Again") << false << "Try Again" << int(QDialog::Accepted) << 0;
        QTest::newRow("warning, Cancel") << false << "Cancel" << int(QDialog::Rejected) << 0;
        QTest::newRow("warning, Download Manually")
            << false << "Download Manually" << int(QDialog::Rejected) << 1;
        QTest::newRow("warning, closed") << false << "" << int(QDialog::Rejected) << 0;
        QTest::newRow("critical, Try restore again")
            << true << "Try restore again" << int(QDialog::Accepted) << 0;
        QTest::newRow("critical, Download Manually")
            << true << "Download Manually" << int(QDialog::Rejected) << 1;
        QTest::newRow("critical, closed") << true << "" << int(QDialog::Rejected) << 0;
    }

    // Run modally as the engine runs them; "Download Manually" opens the
    // site and still rejects.
    void answers()
    {
        QFETCH(bool, critical);
        QFETCH(QString, button);
        QFETCH(int, result);
        QFETCH(int, opened);
        BallotixVariables variables;
        // The two branches have unrelated pointer types; casting one to QDialog lets the other
        // convert to it.
        QScopedPointer<QDialog> dialog(critical ? static_cast<QDialog *>(new UpdateFailCritical(&variables))
                                                : new UpdateFailWarning(&variables));
        // exec() blocks, so the answer is queued first and runs once the dialog's own event loop
        // has started. With the dialog as context, the call is dropped if the dialog is gone.
        QTimer::singleShot(0, dialog.data(), [&] {
            if (button.isEmpty()) {
                dialog->close();
                return;
            }
            // The row's text has to equal a button's text exactly, since the click is what ends
            // exec() here.
            for (QAbstractButton *b : dialog->findChild<QDialogButtonBox *>()->buttons())
                if (b->text() == button)
                    b->click();
        });
        QCOMPARE(dialog->exec(), result);
        QCOMPARE(recorder.opened.size(), opened);
        // first() needs a list that is not empty, so the address is compared just for the rows
        // that open one.
        if (opened)
            QCOMPARE(recorder.opened.first(), QUrl(variables.webSiteUrl));
    }

private:
    static void checkFrame(QDialog &dialog, const QStringList &buttons)
    {
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), QSize(400, 200));
        QCOMPARE(dialog.maximumSize(), QSize(400, 200));
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(box);
        QCOMPARE(box->orientation(), Qt::Horizontal);
        QStringList texts;
        for (QAbstractButton *b : box->buttons())
            texts << b->text();
        // A button box orders its buttons by role and not as the caller lists them, so both lists
        // are sorted and just the set of texts counts.
        texts.sort();
        QStringList expected = buttons;
        expected.sort();
        QCOMPARE(texts, expected);
    }

    // A member and not a local, because the URL handler keeps pointing to it across all the tests.
    UrlRecorder recorder;
};

QTEST_MAIN(TestFailDialogs)
#include "tst_faildialogs.moc"
