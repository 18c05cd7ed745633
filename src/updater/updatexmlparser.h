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
    QString getText() const { return text; }
    // 64 lower-case hex digits, or empty.
    QString getSha256() const { return sha256; }
    int getSizekB() const;
    int getPackageSizekB() const;
    QString getSizeMB() const;
    QString getDate() const;

private:
    void parseElement();
    // The last text piece up to the next end element.
    QString readText();

    QXmlStreamReader reader;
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
