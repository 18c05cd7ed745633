/*
 * Declares a tab widget that receives the settings model through its constructor and exchanges
 * values with its owner through two calls, retrieveSettings and save. The choices sit in three
 * group boxes, for multiple-choice, numeric and alpha, each with a button group of its own.
 * Everything is held by pointer, so forward declarations are enough here.
 */
#pragma once

#include <QWidget>

class BallotixSettings;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

// The "Base Display" tab: what the base station's LCD shows while votes come
// in, for multiple-choice, numeric and short-answer questions.
class BaseDisplayPage : public QWidget
{
    Q_OBJECT
public:
    explicit BaseDisplayPage(BallotixSettings *settings, QWidget *parent = nullptr);

    void retrieveSettings();
    void save();

public slots:
    void showMcDetail(bool flag);

protected:
    void changeEvent(QEvent *event) override;

private:
    // Kept apart from the constructor so that texts can be set again on a running page.
    void retranslate();

    BallotixSettings *m_settings;
    QGroupBox *m_mcGroup;
    QRadioButton *m_mcPerc;
    QRadioButton *m_mcNum;
    QRadioButton *m_mcBoth;
    QButtonGroup *m_mc;
    QLabel *m_label;
    QComboBox *m_mcDetail;
    QLabel *m_label2;
    QGroupBox *m_numGroup;
    QLabel *m_label3;
    QComboBox *m_numTop;
    QLabel *m_label4;
    QComboBox *m_numSec;
    QLabel *m_label5;
    QRadioButton *m_numPerc;
    QRadioButton *m_numNum;
    QButtonGroup *m_numBtnGrp;
    QGroupBox *m_alphaGroup;
    QLabel *m_label8;
    QComboBox *m_alphaTop;
    QLabel *m_label6;
    QComboBox *m_alphaSec;
    QLabel *m_label7;
    QRadioButton *m_alphaPerc;
    QRadioButton *m_alphaNum;
    QButtonGroup *m_alphaBtnGrp;
};
