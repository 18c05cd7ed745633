#pragma once

class QAbstractButton;
class QMessageBox;

// Runs modal message boxes of the start-up and failure paths. With the
// environment variable BALLOTIX_NONINTERACTIVE set to 1 (unattended runs such
// as the test suite, where nobody can press OK) the box is still shown, its
// texts go to standard error, and it closes itself as soon as its event loop
// runs.
class ModalBox
{
public:
    static bool unattended();
    // QMessageBox::exec with the unattended rule above; returns its result.
    static int exec(QMessageBox *box);

    // Escape, and the title bar's close, answer every message box of the
    // application once this ran (it is installed once, however often it is
    // called). A box keeps the escape button it names, or the one Qt finds
    // itself (Cancel, a lone button, the one reject or "no" button); a box
    // that leaves Qt none, such as OK beside an action button, answers
    // Escape with its one accept button. Its default button stays.
    static void installEscapeRule();
    // The button Escape clicks in the box under that rule, null for none.
    static QAbstractButton *escapeAnswer(const QMessageBox *box);

    // Every message box of the application opens wide enough for the window
    // system to show its whole title beside the title bar's buttons, once
    // this ran (installed once, however often it is called).
    static void installTitleRule();
    // The width a box needs for its title so.
    static int titleWidth(const QMessageBox *box);
};
