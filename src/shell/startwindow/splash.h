#pragma once

#include <QColor>
#include <QSplashScreen>
#include <QString>

class BallotixVariables;
class QGridLayout;
class QLabel;

// The start-up splash screen: the splash picture with up to four labels laid
// over it in a grid, placed by a layout letter ("I", "L", "T" or "X").
class Splash : public QSplashScreen
{
    Q_OBJECT
public:
    // Extra window flags go to the screen's own (set before the labels are
    // made: setting them later re-parents the window and restyles them).
    Splash(BallotixVariables *variables, const QPixmap &pixmap, char layoutLetter,
           Qt::WindowFlags flags = Qt::WindowFlags());
    ~Splash() override;

    // Puts the version and the copyright line on their labels and shows the
    // splash screen.
    void displaySplash();
    QString labelText(int slot) const;
    char layoutLetter() const { return layoutMapping; }

signals:
    void on_lableLinkActivated(QString link);

public slots:
    void showMessage(const QString &message, int alignment = Qt::AlignLeft, const QColor &color = Qt::black);
    void showMessage(int slot, const QString &message, int alignment = Qt::AlignLeft,
                     const QColor &color = Qt::black);
    void finish(QWidget *wParent);
    void handleLabelLinkActivated(const QString &link);

private:
    void placeLabels();

    BallotixVariables *variables;
    QLabel *labels[4];
    QGridLayout *grid;
    char layoutMapping;
};
