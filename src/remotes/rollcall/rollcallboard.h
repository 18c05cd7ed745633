#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class ProgramModule;
class QWidget;

// The roll-call window's card board, a QML scene. Qt Quick and QML are large
// to load and only roll call needs them, so the board's view lives in a
// module of its own that the window loads on its first roll call. Every
// virtual is defined in the module; the program shares no symbol with it.
class IRollCallBoard
{
public:
    // As the view's own status.
    enum Status { Null, Ready, Loading, Error };

    // Deletes the view widget as well.
    virtual ~IRollCallBoard() = default;

    // The view widget, a child of the parent the board was made with.
    virtual QWidget *widget() = 0;
    // Loads the scene; its root item is sized to the view.
    virtual void loadScene(const QUrl &url) = 0;
    virtual Status status() const = 0;
    // The scene's root item, null until it is loaded.
    virtual QObject *rootObject() const = 0;
    virtual QStringList errors() const = 0;
};

class IRollCallBoardFactory
{
public:
    virtual ~IRollCallBoardFactory() = default;

    // A board in parent whose scene reaches callback as the context property
    // callbackName; status changes go to statusChanged and rendering errors
    // to sceneError. The caller owns the board.
    virtual IRollCallBoard *createBoard(QWidget *parent, const QString &callbackName, QObject *callback,
                                        std::function<void(IRollCallBoard::Status)> statusChanged,
                                        std::function<void(const QString &)> sceneError) = 0;
};

#define IRollCallBoardFactory_iid "org.orvelle.ballotix.RollCallBoardFactory/1"
Q_DECLARE_INTERFACE(IRollCallBoardFactory, IRollCallBoardFactory_iid)

// The board module ("ballotix_rollcallview"); its root object is the
// IRollCallBoardFactory.
ProgramModule &rollCallBoardModule();
