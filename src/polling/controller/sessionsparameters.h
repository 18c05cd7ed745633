#pragma once

#include <QString>
#include <QUuid>

#include <array>

class IScreenshot;

// The running question's parameters, shared by the Controller (which owns
// them), the toolbar, the polling states and the vote sources.
class SessionsParameters
{
public:
    // What the toolbar writes: question type, anonymous and demographic flags.
    int getQuestionType() const { return questionType; }
    void setQuestionType(int value) { questionType = value; }
    bool isAnonymous() const { return anonymous; }
    void setAnonymous(bool value) { anonymous = value; }
    bool isDemographics() const { return demographics; }
    void setDemographics(bool value) { demographics = value; }
    int getDemographicsIndex() const { return demographicsIndex; }
    void setDemographicsIndex(int value) { demographicsIndex = value; }

    int questionType = 102;
    bool anonymous = false;
    bool demographics = false;
    // 1-based index of the demographic question, 0 when none.
    int demographicsIndex = 0;
    // The question's number for the web-voting service, set by its source.
    int questionIndex = 0;
    int voteSessionId = 0;
    QString label;
    QUuid questionUuid;
    int numericSignificantFigures = 0;
    int alphanumericSignificantFigures = 0;
    // Reset to 1, and the last one to -1, when a question starts; read by
    // the web and cloud sources.
    std::array<int, 5> optionValues{{1, 1, 1, 1, 1}};
    int lastOptionValue = -1;
    // "Up" or "Down".
    QString timerDirection = QStringLiteral("Up");
    int duration = 0;
    QString serviceSessionText;
    IScreenshot *screenshot = nullptr;
};
