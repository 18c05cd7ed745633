/*
 * Builds a gradebook window on the fixture's own settings and variables, and reads its table model
 * as text: rowOf finds a row by name, cell then gives its columns.
 */
#pragma once

// The course of CourseFixture with a gradebook window over it.

#include "coursefixture.h"
#include "gradebook/gradebookwindow.h"

#include <QStandardItemModel>

class GradebookFixture : public CourseFixture
{
public:
    // The caller owns the window, but the fixture still owns the settings and variables passed in,
    // so let the window go first.
    std::unique_ptr<GradebookWindow> makeWindow(ActionList *actions = nullptr,
                                                GradebookWindow::SettingsOpener opener = {})
    {
        return std::make_unique<GradebookWindow>(nullptr, nullptr, nullptr, settings.get(), nullptr,
                                                 std::move(opener), nullptr, nullptr, actions, nullptr,
                                                 &variables, nullptr);
    }

    static QString cell(const GradebookWindow &window, int row, int column)
    {
        // item() is null where no item was set or the index is out of range; the marker tells that
        // from an empty text.
        const QStandardItem *item = window.tableModel()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    // The row whose name cell reads name; -1 when none does.
    static int rowOf(const GradebookWindow &window, const QString &name)
    {
        // With duplicate names the topmost row wins.
        for (int r = 0; r < window.tableModel()->rowCount(); ++r)
            if (cell(window, r, 0) == name)
                return r;
        return -1;
    }
};
