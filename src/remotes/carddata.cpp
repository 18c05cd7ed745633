/*
 * Holds one student's card data and makes it copyable although it is a QObject, by copying the
 * fields by hand. A new field must be added to both the copy constructor and the assignment.
 */
#include "remotes/carddata.h"

#include <utility>

CardData::CardData() : QObject(nullptr) {}

CardData::CardData(QString name, QString surname, QString studentId, QObject *parent)
    : QObject(parent), name(std::move(name)), surname(std::move(surname)), studentId(std::move(studentId))
{
}

// QObject cannot be copied, so the base is built anew: the copy has no parent and none of the
// signal connections of the original.
CardData::CardData(const CardData &other)
    : QObject(nullptr), name(other.name), surname(other.surname), studentId(other.studentId),
      code(other.code), registered(other.registered)
{
}

// Emits no statusChangedSignal, even when registered changes; the target keeps its own parent and
// connections.
CardData &CardData::operator=(const CardData &other)
{
    if (this != &other) {
        name = other.name;
        surname = other.surname;
        studentId = other.studentId;
        code = other.code;
        registered = other.registered;
    }
    return *this;
}

void CardData::setRegisteredStatus(bool status)
{
    // Stored before the signal, so a slot that calls getRegisteredStatus() sees the new value.
    registered = status;
    emit statusChangedSignal(status);
}
