/*
 * Names the root object and stores text made by QSqlError as a property.
 */
#include "testmoduleplugin.h"

#include <QSqlError>
#include <QVariant>

TestModulePlugin::TestModulePlugin()
{
    setObjectName(QStringLiteral("test module root"));
    setProperty("sqlError", QSqlError(QStringLiteral("driver"), QStringLiteral("database")).text());
}
