#pragma once

#include <QObject>

// A module of the tests' own: its root object names itself and tells
// whether its own library (Qt Sql, which the test does not link) works.
class TestModulePlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.orvelle.ballotix.TestModule/1")
public:
    TestModulePlugin();
};
