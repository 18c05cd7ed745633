#pragma once

#include "polling/idemographicssettings.h"
#include "shell/settings/demographicspagebase.h"

#include <QMap>
#include <QString>

class BallotixSettings;
class DemographicsSettings;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMessageBox;
class QModelIndex;
class QPushButton;
class QToolButton;

// The form of the demographics page, built in code.
struct Ui_DemographicsPage
{
    QLabel *availableLabel = nullptr;
    QListWidget *availableList = nullptr;
    QPushButton *newButton = nullptr;
    QPushButton *editButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QToolButton *rightToolButton = nullptr;
    QToolButton *leftToolButton = nullptr;
    QLabel *selectedLabel = nullptr;
    QListWidget *selectedList = nullptr;
    QPushButton *moveUpButton = nullptr;
    QPushButton *moveDownButton = nullptr;
    QCheckBox *autoAdvance = nullptr;
    QComboBox *timerComboBox = nullptr;
    QLabel *label_3 = nullptr;

    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);
};

// The "Demographics" tab: the course's demographic questions in polling
// order, chosen from the question bank all courses share, the bank's own
// new, edited and deleted questions, and auto-advance. Nothing reaches the
// store before Save; a visit's bank changes go in as one, and the course's
// list only after they did.
class DemographicsPage : public DemographicsPageBase
{
    Q_OBJECT
public:
    static constexpr int keyRole = Qt::UserRole + 1;

    DemographicsPage(BallotixSettings *settings, DemographicsSettings *demographics,
                     QWidget *parent = nullptr);

    void retrieveSettings() override;
    bool saveSettings() override;
    void adjustButtonWidths() override;
    Ui_DemographicsPage &form() { return ui; }
    QMessageBox *deleteConfirmBox() const { return m_deleteConfirmBox; }

public slots:
    void previewAvailableQuestion(const QModelIndex &index);
    void previewSelectedQuestion(const QModelIndex &index);
    void moveRightClicked();
    void moveLeftClicked();
    void newClicked();
    void editClicked();
    void deleteClicked();
    void moveUpClicked();
    void moveDownClicked();
    void autoAdvanceChecked(bool checked);
    void updateArrowEnableState();

protected:
    void changeEvent(QEvent *event) override;

private:
    QListWidgetItem *addItem(QListWidget *list, const QString &title, const QString &key);
    void moveItem(QListWidgetItem *item, QListWidget *to);
    void warnNoSelection(const QString &informative);
    void preview(QListWidget *list, const QModelIndex &index);

    Ui_DemographicsPage ui;
    BallotixSettings *m_settings;
    DemographicsSettings *m_demographics;
    int m_nextSeedId = 1;
    QMessageBox *m_deleteConfirmBox = nullptr;
    QCheckBox *m_doNotAskCheckBox = nullptr;
    QMap<QString, DemographicsQuestion> m_questionsById;
    QMap<QString, QString> m_titlesById;
    QList<DemographicsQuestion> m_seedQuestions;
    QMap<QString, DemographicsQuestion> m_addedQuestions;
    QMap<QString, DemographicsQuestion> m_editedQuestions;
    QMap<QString, DemographicsQuestion> m_deletedQuestions;
    QMap<QString, QString> m_deletedTitlesById;
    QList<DemographicsQuestion> m_courseQuestions;
    bool m_askBeforeDelete = true;
};
