#pragma once

#include <QWidget>

class BallotixVariables;
class QEvent;
class QKeyEvent;
class QFrame;
class QLabel;
class QSvgWidget;

// The About box: the product logo, the product and version line, a link to
// the maker's web site and the copyright line, all from the identity
// constants. A fixed-size top-level window.
class AboutApp : public QWidget
{
    Q_OBJECT
public:
    explicit AboutApp(BallotixVariables *variables, QWidget *parent = nullptr);

    // The one copyright line of the About box and the splash screen.
    static QString copyrightText(const BallotixVariables *variables);
    // The platform this program was built for, named on the product line.
    static QString platformName();

    QLabel *productLabel() const { return ballotixText; }
    QLabel *webSiteLabel() const { return webSite; }
    QLabel *copyrightLabel() const { return copyright; }

protected:
    void changeEvent(QEvent *event) override;
    // Escape closes the box, as it closes a dialog.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyTexts();

    BallotixVariables *variables;
    QFrame *topFrame;
    QLabel *ballotixText;
    QLabel *webSite;
    QLabel *copyright;
    QSvgWidget *logo;
};
