#pragma once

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
};
