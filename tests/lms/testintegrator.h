/*
 * Answers every overridden operation of the base with an empty string, map or list, so that the
 * base's own code can run with no site behind it. The overrides read none of their arguments and
 * keep no state, so they can be called in any order.
 */
#pragma once

// The smallest client: the base's own operations as they are, the rest
// answering nothing, for tests of the base and of the HTTP layer.

#include "lms/lmsintegrator.h"

class TestIntegrator : public LMSIntegrator
{
public:
    // Both arguments have defaults, so a test of the base alone can do without a gradebook.
    explicit TestIntegrator(CourseGradebook *gradebook = nullptr,
                            AdminWizardConfig config = AdminWizardConfig())
        : LMSIntegrator(gradebook, std::move(config), 0)
    {
    }
    const QMap<QString, QString> downloadCourseList() override { return {}; }
    const QString verifyCredentials() override { return QString(); }
    const QString processResponse(QString) override { return QString(); }
    const QMap<QString, QString> processCourseList(QString) override { return {}; }
    const QString downloadCourseRoster(QString, QString, bool) override { return QString(); }
    const QString downloadSectionRoster(QString, QString, QList<QVariant>, bool) override
    {
        return QString();
    }
    const QList<QVariant> downloadSectionEnrollment(QString, QString, QString, bool) override { return {}; }
    const QMap<QString, QString> formatCourseRoster(QString, QMap<QString, QStringList> &) override
    {
        return {};
    }
    QMap<QString, QString> getRemoteIDMap() override { return {}; }
    // The row counter taken by reference is left as it is, so a loop that waits for it to advance
    // would not end here.
    const QString uploadGrades(QMap<int, QStringList>, QMap<int, QStringList>, QString, int &, int,
                               bool) override
    {
        return QString();
    }
};
