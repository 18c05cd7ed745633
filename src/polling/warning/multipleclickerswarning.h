/*
 * Declares a dialog that can be driven through Qt properties alone: a caller holding it as a plain
 * QObject writes displayWin, and the other two properties carry values that later steps read back.
 * The findings are kept in public lists beside the table, so they can be read without going
 * through the widgets. The signals report back to whoever drives the dialog.
 */
#pragma once

#include <QDialog>
#include <QEventLoop>
#include <QMap>
#include <QStringList>

#include <memory>

class BallotixSettings;
class clsLectures;
class IRemoteIDRegistrations;
class IRosterSource;
class QDialogButtonBox;
class QLabel;
class QTableWidget;

// Looks through a course's sessions for roster students who answered with
// two or more of their registered remotes in one session, and lists them.
class MultipleClickersWarning : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool displayWin READ displayWin WRITE setDisplayWin)
    Q_PROPERTY(uint showInitiator READ showInitiator WRITE setShowInitiator)
    Q_PROPERTY(bool startPolling READ startPolling WRITE setStartPolling)

public:
    // The support page the dialog's link shows and opens.
    static const char *const supportPageUrl;

    MultipleClickersWarning(BallotixSettings *settings, IRemoteIDRegistrations *registrations,
                            IRosterSource *roster, QWidget *parent = nullptr);
    // Has to be defined where clsLectures is complete, because the unique_ptr member deletes one;
    // with the forward declaration above, an inline default would not compile.
    ~MultipleClickersWarning() override;

    bool isMultipleClickersInSession();
    bool fillTable();
    bool clearSessionData();
    void execLocalLoop();

    bool displayWin() const { return display; }
    void setDisplayWin(bool wanted);
    uint showInitiator() const { return initiator; }
    // Only stores the value: the write itself shows nothing and emits nothing.
    void setShowInitiator(uint value) { initiator = value; }
    bool startPolling() const { return polling; }
    void setStartPolling(bool value) { polling = value; }

    // The findings of the last check, one entry per table row.
    QStringList foundStudents;
    // Entry i belongs to the student at entry i of foundStudents, as in foundSessions, so the
    // three lists must be filled and cleared together.
    QList<QStringList> foundClickers;
    QList<QStringList> foundSessions;

public slots:
    void setVisible(bool visible) override;
    void supportBallotixHyperlinkClicked(const QString &link);
    void closeButtonClicked();
    void reject() override;

signals:
    void on_mainWinShown();
    void on_openGradebook();
    void on_closeGradebook();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildForm();
    void retranslate();
    void emitInitiatorSignal();
    bool runCheck();

    BallotixSettings *settings;
    IRemoteIDRegistrations *registrations;
    IRosterSource *roster;
    std::unique_ptr<clsLectures> lectures;
    QMap<QString, QStringList> students;
    QEventLoop localLoop;
    bool display = false;
    uint initiator = 0;
    bool polling = false;

    // The widgets are null until they are created, so an event handler that can run earlier has to
    // allow for that.
    QLabel *warning = nullptr;
    QLabel *info = nullptr;
    QLabel *hyperlinkLabel = nullptr;
    QTableWidget *table = nullptr;
    QDialogButtonBox *closeButtonBox = nullptr;
};
