#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>

class QDialogButtonBox;
class QTableWidget;
class QTableWidgetItem;

// The rows an LMS refused in a score upload, one table row each: the issue,
// the LMS side's detail, the session, the student and the score. The sync
// dialog sets `rows` before each display.
class TransmissionReport : public QDialog
{
    Q_OBJECT
public:
    static constexpr int columnCount = 6;

    explicit TransmissionReport(QWidget *parent = nullptr);

    // Running number, issue, LMS detail, session, student ID, score; the
    // first cell is not shown, the row's position is. Missing cells show
    // empty.
    QList<QStringList> rows;

    void setTableHeaders();
    bool fillTable();

    QTableWidget *table() const { return tableWidget; }
    QDialogButtonBox *buttons() const { return buttonBox; }

public slots:
    void displayTransmissionReportWindow();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QTableWidget *tableWidget;
    QDialogButtonBox *buttonBox;
    QMap<int, QList<QTableWidgetItem *>> rowItems;
    int rowCount = 0;
};
