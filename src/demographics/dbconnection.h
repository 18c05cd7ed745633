#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// The answer-key editor's model of BX_SPP_ANSWER_KEY: the Question column
// can be locked, which also keeps code from writing it through setData.
class SqlTableModel : public QSqlTableModel
{
    Q_OBJECT
public:
    SqlTableModel(QObject *parent, QSqlDatabase db);
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    virtual void enableQuestionEditing();
    virtual void disableQuestionEditing();

private:
    bool questionEditable = true;
};

// An answer-key file of self-paced polling: an SQLite file whose table
// BX_SPP_ANSWER_KEY lists each question's accepted answers and points.
// Each object opens the file on a connection of its own and removes only
// that one, so other open keys and the demographics store stay open.
class dbConnection : public QObject
{
    Q_OBJECT
public:
    enum dbSaveStatus { SaveOk, SaveRecordsFailed, OverwriteFailed, RenameFailed };
    Q_ENUM(dbSaveStatus)

    // Question n of a run (1-based, in ascending Question order) to its
    // accepted answers and points.
    using KeyMap = QMap<int, QPair<QStringList, double>>;

    // openExisting: path is a key file (a ".spp" file is imported into the
    // working file of its folder); otherwise path is the folder of the
    // working file of a new key.
    dbConnection(const QString &path, bool openExisting, QObject *parent = nullptr);
    ~dbConnection() override;

    // One [accepted answers, points with two decimals] row per key
    // question, in ascending Question order; with buildMap, map gets the
    // questions that have accepted answers. An unreadable file gives none.
    static QList<QStringList> loadAnswerKey(const QString &file, bool buildMap, KeyMap *map,
                                            bool *opened = nullptr);

    // The file the connection has open: the key, or the working file.
    QString fileName() const { return dbFile; }
    QString connectionName() const { return name; }
    bool isOpen() const { return db.isOpen(); }

public slots:
    virtual SqlTableModel *model();
    virtual void closeDatabase();
    virtual dbSaveStatus save(const QString &destination);
    virtual void backupAnswerKey();
    virtual void restoreAnswerKey();

private:
    void parseV6SppFile(const QString &folder);
    void fetchAllRows();
    bool insertModelRows();

    QSqlDatabase db;
    QString dbFile;
    SqlTableModel *tableModel = nullptr;
    bool openExisting = false;
    QString name;
};
