#pragma once

#include <QObject>
#include <QString>
#include <QXmlStreamReader>

class BallotixVariables;

// Reads one update description: whether an update is offered, where its
// package lies, its sizes, its SHA-256 and the texts of the changelog.
// Made for one description and dropped after it.
class UpdateXmlParser : public QObject
{
    Q_OBJECT
public:
    UpdateXmlParser(const QByteArray *data, BallotixVariables *variables, QObject *parent = nullptr);

    // Well-formed up to the end of "build", and, when an update is offered,
    // carrying a SHA-256 for this operating system's package.
    bool isValid() const { return valid; }
    bool isAvailable() const { return available; }
    QString getUrl() const { return url; }
    QString getPackageFileName() const { return packageFileName; }
    QString getVersion() const { return version; }
    QString getFramework() const { return framework; }
    QString getPreamble() const { return preamble; }
    // The whole description, decoded as its declaration says.
    QString getText() const { return text; }
    // The description's bytes as they came.
    QByteArray getBytes() const { return bytes; }
    // 64 lower-case hex digits, or empty.
    QString getSha256() const { return sha256; }
    int getSizekB() const;
    int getPackageSizekB() const;
    QString getSizeMB() const;
    QString getDate() const;

    // Whether offered is a later version than running, compared number by
    // number ("7.10" is after "7.9"; missing parts count as 0). A version
    // with a part that is not a number is never later.
    static bool isNewerVersion(const QString &offered, const QString &running);
    // Whether both are versions and name the same one ("2.0" is "2.0.0").
    static bool isSameVersion(const QString &a, const QString &b);

private:
    void parseElement();
    // The last text piece up to the next end element.
    QString readText();

    QXmlStreamReader reader;
    QByteArray bytes;
    QString text;
    BallotixVariables *variables;
    bool valid = false;
    bool available = false;
    QString framework;
    QString version;
    QString date;
    QString preamble;
    QString url;
    QString packageFileName;
    QString sizekB;
    QString packageSizekB;
    QString sha256;
};
