#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class BallotixSettings;
class clsLectures;
class clsSession;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleValidator;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;

// The scoring dialog's form, built in code.
struct Ui_SessionViewScoring
{
    QGroupBox *groupBox = nullptr;
    QLabel *label = nullptr;
    QLineEdit *partPoints = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_2 = nullptr;
    QComboBox *cmbPartRequirement = nullptr;
    QLabel *part_points_note = nullptr;
    QGroupBox *perfGroupBox = nullptr;
    QLineEdit *pointsForResponding = nullptr;
    QLabel *respondingLabel1 = nullptr;
    QLineEdit *correctAnswerPoints = nullptr;
    QLabel *label_6 = nullptr;
    QFrame *line = nullptr;
    QLabel *totalPoints = nullptr;
    QLabel *label_8 = nullptr;
    QCheckBox *limitTotal = nullptr;
    QLineEdit *maxPoints = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// "Session Scoring": the scoring rules a session file keeps (participation
// points and requirement, points for responding and for a correct
// response, the cap on performance points). Done hands them to the session
// document, which writes, rescores and saves; a write the file did not take
// keeps the dialog open with the values typed.
class SessionViewScoring : public QDialog
{
    Q_OBJECT
public:
    // The five requirement texts, in the order offered; the session file
    // keeps the text itself.
    static const QStringList requirements;

    SessionViewScoring(const QString &text, BallotixSettings *settings, clsLectures *lectures,
                       int sessionIndex, bool flag, QWidget *parent = nullptr);
    ~SessionViewScoring() override;

    void retrieveSettings();

    Ui_SessionViewScoring &form() { return *ui; }

public slots:
    void showMax(bool flag);
    void saveSettings();
    void pointsForRespondingChanged(const QString &text);
    void correctAnswerPointsChanged(const QString &text);
    void accept() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    clsSession *session() const;
    void updateTotal();
    bool save();

    Ui_SessionViewScoring *ui;
    clsLectures *lectures;
    int sessionIndex;
    QDoubleValidator *validator;
    // Set by a save the file took, so that the accepted handler writes once.
    bool saved = false;
};
