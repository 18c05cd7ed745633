#pragma once

#include <QString>
#include <QStringList>

class QUuid;

// The instructor registration as the lower libraries see it: the record's
// fields they read (the settings model for the beacons, the cloud protocol
// for its "Client-Tag", the LMS page for the institution) and the hooks they
// call. The dialog that implements it belongs to the cloud user interface
// and attaches itself to the settings model. The getters may be called on
// any thread: they read under the record's own lock.
class IInstructorRegistration
{
public:
    virtual ~IInstructorRegistration();

    // The record's "id" at the service; empty until the first insert.
    virtual QString getId() const = 0;
    virtual QString getApplicationId() const = 0;
    // As the record holds it: in braces after a form stored it.
    virtual QString getInstitutionId() const = 0;
    virtual QString getInstitutionName() const = 0;
    virtual QString getProduct() const = 0;
    virtual QString getType() const = 0;
    virtual QString getVersion() const = 0;
    virtual QString getPlatform() const = 0;
    virtual QString getPlatformVersion() const = 0;
    virtual QStringList getLms() const = 0;

    // The name is not used: any change of the course list refreshes the record.
    virtual void onCourseListChanged(QString courseName) = 0;
    // Nothing happens while the instructor-registration switch is off.
    virtual void updateCourseAndLmsLists(bool send) = 0;
    // Sends the record off the GUI thread; a registration that sends
    // nothing keeps this default.
    virtual void sendRegistrationInfoInBackground(bool remind, bool noServerTime);
    // Whether the registration dialog is due at start; a registration that
    // never asks keeps this default.
    virtual bool isShowInstructorRegistration();
    // Registers an institution chosen on the LMS page: stores it in the
    // record, sends the record and saves it; false when the send failed.
    virtual bool sendAndSave(const QUuid &institutionId, const QString &institutionName) = 0;
};
