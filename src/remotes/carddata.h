#pragma once

#include <QObject>
#include <QString>

// One roster student as a card: names, student ID, the roll-call code handed
// to the student and whether the student's remote is registered. Copies
// carry the five fields only, never the QObject parent.
class CardData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool registeredStatus READ getRegisteredStatus WRITE setRegisteredStatus)
public:
    CardData();
    CardData(QString name, QString surname, QString studentId, QObject *parent = nullptr);
    CardData(const CardData &other);
    CardData &operator=(const CardData &other);

    QString getName() const { return name; }
    QString getSurname() const { return surname; }
    QString getStudentID() const { return studentId; }
    QString getCode() const { return code; }
    bool getRegisteredStatus() const { return registered; }

    void setCode(const QString &value) { code = value; }
    // Emits also when the value does not change: the card grid redraws on it.
    void setRegisteredStatus(bool status);

signals:
    void statusChangedSignal(bool status);

private:
    QString name;
    QString surname;
    QString studentId;
    QString code;
    bool registered = false;
};
