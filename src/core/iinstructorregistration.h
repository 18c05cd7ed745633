#pragma once

#include <QString>

class QUuid;

// The instructor registration as the settings model sees it: the record it
// forwards and the two hooks it calls. The dialog that implements it belongs
// to the cloud user interface and attaches itself to the model.
class IInstructorRegistration
{
public:
    virtual ~IInstructorRegistration();

    QString applicationId;
    QString userId;
    QString institutionId;
    QString os;
    QString osVersion;
    QString productVersion;
    // With productVersion, os and osVersion the cloud's "Client-Tag": the
    // record's "product", "type", "version", "platform" and
    // "platformVersion".
    QString product;
    QString type = QStringLiteral("INSTRUCTOR");

    // The name is not used: any change of the course list refreshes the record.
    virtual void onCourseListChanged(QString courseName) = 0;
    // Nothing happens while the instructor-registration switch is off.
    virtual void updateCourseAndLmsLists(bool send) = 0;
    // Builds the registration (or anonymous) record and sends it off the GUI
    // thread; a registration that sends nothing keeps this default.
    virtual void sendRegistrationInfoInBackground(bool showMessage, bool anonymous);
    // Whether the registration dialog is due at start; a registration that
    // never asks keeps this default.
    virtual bool isShowInstructorRegistration();
    // The record's institution name; empty until one is stored.
    virtual QString getInstitutionName() const;
    // Registers an institution chosen on the LMS page: stores it in the
    // record, sends the record and saves it; false when the send failed.
    virtual bool sendAndSave(const QUuid &institutionId, const QString &institutionName);
};
