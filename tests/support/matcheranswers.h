#pragma once

// Plays the instructor at the web-registration matcher, which runs modally
// inside the code under test: each showing is answered with the next action,
// "accept <student id>", "ignore" or "ignore all" ("ignore" once they run
// out), and the remote ID it was shown for is recorded. The first showing
// is saved as a screenshot under the name given.

#include "remotes/sync/webregistration.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>

struct MatcherAnswers
{
    MatcherAnswers(WebRegistration *dialog, QStringList actions,
                   QString screenshot = QStringLiteral("sync-web-registration"))
        : dialog(dialog), actions(std::move(actions)), screenshot(std::move(screenshot))
    {
        QObject::connect(&poll, &QTimer::timeout, [this] { answer(); });
        poll.start(5);
    }
    void answer()
    {
        if (QApplication::activeModalWidget() != dialog) {
            busy = false;
            return;
        }
        if (busy)
            return;
        busy = true;
        shown << dialog->m_registrationId;
        if (shown.size() == 1 && !screenshot.isEmpty())
            saveScreenshot(*dialog, screenshot);
        const QString action = actions.isEmpty() ? QStringLiteral("ignore") : actions.takeFirst();
        if (action.startsWith(QLatin1String("accept "))) {
            const QString suffix = QStringLiteral("(%1)").arg(action.mid(7));
            QTableWidget *roster = dialog->roster();
            for (int r = 0; r < roster->rowCount(); ++r)
                if (roster->item(r, 0)->text().endsWith(suffix, Qt::CaseInsensitive))
                    roster->setCurrentItem(roster->item(r, 0));
            dialog->accept_()->click();
        } else if (action == QLatin1String("ignore all")) {
            dialog->ignoreAll()->click();
        } else {
            dialog->ignore()->click();
        }
    }
    WebRegistration *dialog;
    QStringList actions;
    QString screenshot;
    QStringList shown;
    bool busy = false;
    QTimer poll;
};
