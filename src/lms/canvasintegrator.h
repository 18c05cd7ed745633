#pragma once

#include "core/lmsconfig.h"
#include "lms/lmsintegrator.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// The Canvas client (REST API v1). Every request carries the OAuth2 access
// token as "Authorization: Bearer", never in its address: servers log
// queries and the Link headers of paged lists echo them. A paged list is
// followed by its rel="next" links, and only on the set-up's own scheme,
// host and port. Ids are 64-bit and kept as decimal text; an id that goes
// into a path must be digits. Downloads are synchronous, each on a request
// object of its own. Tokens, names and ids never reach the log.
class CanvasIntegrator : public LMSIntegrator
{
    Q_OBJECT
public:
    CanvasIntegrator(CourseGradebook *gradebook, AdminWizardConfig config, int lmsIndex,
                     QObject *parent = nullptr);
    ~CanvasIntegrator() override;

    const QMap<QString, QString> downloadCourseList() override;
    const QString verifyCredentials() override;
    const QString processResponse(QString reply) override;
    QList<QStringList> parseUploadResponse(QString reply) override;
    // A course is keyed by its id, a section by "course id - section id".
    const QMap<QString, QString> processCourseList(QString reply) override;
    const QString downloadCourseRoster(QString coursePath, QString courseId, bool synchronous) override;
    const QString downloadSectionRoster(QString coursePath, QString sectionId, QList<QVariant> sections,
                                        bool synchronous) override;
    const QList<QVariant> downloadSectionEnrollment(QString coursePath, QString courseId, QString sectionId,
                                                    bool synchronous) override;
    // Canvas user id -> roster line of one page's students; runs the
    // registration search for them.
    const QMap<QString, QString> formatCourseRoster(QString reply,
                                                    QMap<QString, QStringList> &idsByLogin) override;
    QMap<QString, QString> getRemoteIDMap() override;
    const QString uploadGrades(QMap<int, QStringList> scores, QMap<int, QStringList> sessions,
                               QString courseId, int &row, int maxUsers, bool synchronous) override;

    // The TLS set-up of `communication` and of every request object of this client.
    void setSslConfiguration(const QSslConfiguration &configuration);
    // A list stops after this many pages, as a failed page.
    static const int maxPages = 1000;
    void setPageLimit(int pages) { pageLimit = pages; }

    static const QString rosterFileName;
    static const QString rosterHeader;
    static const QString rosterPointsLine;
    static const QString tokenErrorText;
    static const QString rosterNotWrittenText;
    static const QString uploadMissingText;

    // The decimal text of a Canvas id (a 64-bit integer, or a string of
    // digits); empty for anything else.
    static QString idText(const QJsonValue &value);
    // True for a non-empty text of ASCII digits only.
    static bool isDigits(const QString &text);

private:
    struct Pages
    {
        QStringList bodies;
        bool failed = false;
        bool cancelled = false;
        // rel="last"'s page number, else the pages fetched so far.
        int count = 0;
    };
    // The first page and every page its Link headers lead to. With
    // cancellable, the cancel flag is looked at after each request;
    // afterPage runs when a page has arrived.
    Pages getPages(const QString &firstUrl, bool cancellable,
                   const std::function<void(const Pages &)> &afterPage);
    QString apiUrl(const QString &path) const;
    bool onLmsHost(const QUrl &url) const;
    QString downloadRoster(const QString &folder, const QString &path, bool pageProgress);
    void searchRegistrations(const QStringList &userIds);
    void prepareRequest(HttpCommunication &request) const;
    bool matchesRole(const QString &role, const QStringList &altRoles) const;

    LMSConfig lmsConfig;
    QMap<QString, QString> courseNames;
    QMap<QString, QString> remoteIdMap;
    // Canvas user id -> the key the remote-ID file gets for that student.
    QMap<QString, QString> usernameMap;
    int pageCount = 0;
    int pagesProcessed = 0;
    int enrollmentsProcessed = 0;
    int pageLimit = maxPages;
    QSslConfiguration sslConfiguration;
    bool ownSslConfiguration = false;
};
