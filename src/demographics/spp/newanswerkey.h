#pragma once

#include "demographics/dbconnection.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class BallotixSettings;
class QDialogButtonBox;
class QSpinBox;
class QTableView;
class QToolButton;

// The "Answer Key" dialog: writes a new answer key or edits an existing one
// (an older ".spp" key is imported on opening) and saves it as ".sqlite".
class NewAnswerKey : public QDialog
{
    Q_OBJECT
public:
    NewAnswerKey(BallotixSettings *settings, const QString &fileName, QWidget *parent = nullptr);

    void init(int numberOfQuestions);
    void swapRows(int a, int b);
    // Asks where to save; empty when the instructor cancels.
    QString getFileName();

protected slots:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void numOfQChanged();
    void clickedRowHandler(const QModelIndex &index);
    void upArrowPressed();
    void downArrowPressed();
    void cmdSaveClicked();
    void cmdCancelClicked();

private:
    void appendRows(int from, int to);
    void warn(const QString &text);

    BallotixSettings *settings;
    dbConnection *connection = nullptr;
    QPointer<SqlTableModel> model;
    int numOfQuestions = 10;
    int currentRow = 0;
    QString fileName;
    bool fileChanged = false;

    QSpinBox *numQSpinBox = nullptr;
    QTableView *tableView = nullptr;
    QToolButton *upArrowToolButton = nullptr;
    QToolButton *downArrowToolButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
