// Precompiled for every library: Qt Core's most used classes and the
// standard headers. Only headers every library may see (all link Qt Core);
// a file still includes what it uses.
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
