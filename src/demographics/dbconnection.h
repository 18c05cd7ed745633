#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// An answer-key file of self-paced polling: an SQLite file whose table
// BX_SPP_ANSWER_KEY lists each question's accepted answers and points.
class dbConnection
{
public:
    // Question n of a run (1-based, in ascending Question order) to its
    // accepted answers and points.
    using KeyMap = QMap<int, QPair<QStringList, double>>;

    // One [accepted answers, points with two decimals] row per key
    // question, in ascending Question order; with buildMap, map gets the
    // questions that have accepted answers. An unreadable file gives none.
    static QList<QStringList> loadAnswerKey(const QString &file, bool buildMap, KeyMap *map,
                                            bool *opened = nullptr);
};
